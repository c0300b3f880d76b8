// zBitmapButton: a push button showing a bitmap resource and a text; it can
// be enabled (greyed when not), shown and hidden, and drawn pressed while
// checked. onMouseDown / onMouseUp answer non-zero to swallow the press, so
// a lamp that never reacts is a subclass answering 1 to both.
// Usage: auto* b = new zBitmapButton(dlg, 105, 500); b->setText(" Setup");
#pragma once
#include "platform/kit/form.h"

namespace kit {
class BitmapButton;
}

class zBitmapButton : public zControl {
 public:
  zBitmapButton(zWindow* parent, int id, int bitmapResourceId);
  void setBitmap(int bitmapResourceId);
  int bitmapId() const { return bitmap_; }
  void setText(const std::string& t) override;
  std::string text() const override;
  void setCheck(bool on);  // the pressed look; no notification
  bool check() const;

  virtual int onMouseDown() { return 0; }
  virtual int onMouseUp() { return 0; }

 private:
  kit::BitmapButton* button() const;
  int bitmap_;
};
