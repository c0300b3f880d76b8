// The small shared controls: myEdit (an edit with its own identity, for
// read-only display fields), myToolTipCtrl (a running number as the tip of
// every tool without a text of its own) and myBitmapButton (a bitmap that
// swallows the mouse, used as a status lamp).
#pragma once
#include <string>

#include "platform/kit/bitmapbutton.h"
#include "platform/kit/edit.h"
#include "platform/kit/tooltip.h"

class myEdit : public zEditBase {
 public:
  using zEditBase::zEditBase;
  ~myEdit() override = default;
};

// The tips handed out so far, over all tool-tip controls of the process.
extern int tipCounter;

class myToolTipCtrl : public zToolTipCtrl {
 public:
  using zToolTipCtrl::zToolTipCtrl;
  ~myToolTipCtrl() override = default;
  void getTipText(zWindow* tool, std::string& answer) override;
};

class myBitmapButton : public zBitmapButton {
 public:
  using zBitmapButton::zBitmapButton;
  ~myBitmapButton() override = default;
  int onMouseDown() override { return 1; }
  int onMouseUp() override { return 1; }
};
