// Edit fields: zEditBase (text, read-only, a text limit that binds typing
// only, an optional bound string loaded and stored by the form) and
// zEditLine, the edit line under the formatted fields: selection and caret,
// character and key hooks with the Alt/Ctrl/Shift state, cut/copy/paste
// through the clipboard, and the notifications on_change (every change, text
// set by code included, at once and re-entrantly) and on_focus_lost.
// Usage: auto* e = new zEditLine(page, 301); e->on_change = [&]{ ... };
// override onChar / onKeyDown (answer non-zero when handled).
#pragma once
#include <functional>
#include <string>

#include "platform/kit/form.h"

namespace kit {
class LineEdit;
}

struct zKeyEvt {
  int key;      // virtual-key code (VK_* values), 0 when none
  int ch;       // the character (8-bit), 0 when none
  bool alt, ctrl, shift;
};
namespace kit {
constexpr int VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_END = 0x23, VK_HOME = 0x24,
              VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E;
}

class zEditBase : public zControl {
 public:
  zEditBase(zWindow* parent, int id, std::string* bound = nullptr, unsigned flags = 0);
  // Bound to an unsigned 32-bit value shown in decimal; valid when the text
  // is a decimal number that fits.
  zEditBase(zWindow* parent, int id, unsigned* boundValue, unsigned flags = 0);
  bool validate() override;
  void setText(const std::string& text) override;  // notifies on_change
  std::string text() const override;
  void setReadOnly(bool on);
  bool isReadOnly() const;
  void setTextLimit(int chars);  // typing and pasting only
  bool store() override;
  bool load() override;

  std::function<void()> on_change;
  std::function<void()> on_focus_lost;

 protected:
  kit::LineEdit* line() const;

 private:
  void wire();
  std::string* bound_ = nullptr;
  unsigned* boundValue_ = nullptr;
};

class zEditLine : public zEditBase {
 public:
  zEditLine(zWindow* parent, int id, std::string* bound = nullptr, unsigned flags = 0);

  void selection(int& start, int& end) const;  // end is one past the last
  void setSelection(int start, int end);
  int caret() const;
  void setCaret(int pos);
  void replaceSelection(const std::string& text);

  virtual void copy();
  virtual void cut();
  virtual void paste();

  // Hooks: a key goes to onKeyDown, then its character to onChar; answer
  // non-zero to keep the edit's own handling from running.
  virtual int onKeyDown(const zKeyEvt&) { return 0; }
  virtual int onChar(const zKeyEvt&) { return 0; }
};
