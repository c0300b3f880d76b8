// Generated key sequences on the real Setup notebook of a primary adapter:
// a page, some Tab and Shift+Tab presses from its tab bar, then Enter, Esc
// or Space to whatever has the keyboard. The outcome a Windows user
// expects is read back from the notebook: which button acted, whether the
// notebook ended and with which result, and that no box came on Esc.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <string>
#include <vector>

#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/config_dlg.h"
#include "applet/setup/setup_testing.h"
#include "platform/kit/app.h"
#include "platform/testing/property_testing.h"
#include "platform/win32/msgbox.h"

namespace {
using kit::test::Harness;

class NotebookKeys : public SetupPageTest {
 protected:
  NotebookKeys() : SetupPageTest("pelora_keys_") {}
  void SetUp() override {
    SetupPageTest::SetUp();
    primaryIpAdapter();
  }
};

// What had the keyboard when the last key went.
enum class Target { Ok, Cancel, OtherOwnButton, PagePushButton, CheckBox, Other };

Target targetOf(QWidget* w, QWidget* notebook) {
  if (auto* b = qobject_cast<QPushButton*>(w); b && b->parentWidget() == notebook) {
    const int id = Harness::itemId(b);
    return id == zNotebookDialog::OkId ? Target::Ok : id == zNotebookDialog::CancelId ? Target::Cancel
                                                                                    : Target::OtherOwnButton;
  }
  if (qobject_cast<QCheckBox*>(w)) return Target::CheckBox;
  if (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QAbstractButton*>(w)->isCheckable())
    return Target::PagePushButton;
  return Target::Other;
}

const char* nameOf(Target t) {
  static const char* const names[] = {"OK", "Cancel", "Apply or Help", "a page's push button", "a check box",
                                      "another control"};
  return names[static_cast<int>(t)];
}

TEST_F(NotebookKeys, EnterEscAndSpaceDoWhatTheFocusedControlSays) {
  pelora::testing::checkProperty(40, 30, [&] {
    const int pageIndex = *rc::gen::inRange(0, 3);  // Physical, Signalling, LEC... and CIP
    const auto tabs = *rc::gen::container<std::vector<bool>>(rc::gen::arbitrary<bool>());  // true: Shift+Tab
    const int last = *rc::gen::inRange(0, 3);  // Enter, Esc, Space
    win32::ScriptedMessageBoxes boxes;
    DConfigDlg nb(nullptr);
    Target target = Target::Other;
    bool checkedBefore = false, checkedAfter = false, opened = false, ended = false;
    h.onNextModal([&](QWidget* w) {
      nb.tabBar()->setCurrentIndex(pageIndex);
      h.focus(nb.tabBar());
      for (bool back : tabs)
        h.key(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
              back ? Qt::ShiftModifier : Qt::NoModifier);
      QWidget* focus = QApplication::focusWidget();
      target = targetOf(focus, w);
      auto* box = qobject_cast<QCheckBox*>(focus);
      checkedBefore = box && box->isChecked();
      h.onNextModal([&](QWidget* top) {
        opened = true;
        Harness::closeBox(top);
      });
      QPointer<QWidget> notebook = w;
      QPointer<QWidget> focused = focus;
      static const struct {
        int key;
        const char* text;
      } keys[] = {{Qt::Key_Return, "\r"}, {Qt::Key_Escape, "\x1b"}, {Qt::Key_Space, " "}};
      h.key(focus, keys[last].key, Qt::NoModifier, keys[last].text);
      h.processEvents();
      checkedAfter = box && focused && box->isChecked();
      ended = !(notebook && kit::isModal(notebook));
      if (!opened) h.dropScripts();
      if (!ended) nb.pressButton(zNotebookDialog::CancelId);
    });
    const int result = nb.modal();
    RC_LOG() << (last == 0 ? "Enter" : last == 1 ? "Esc" : "Space") << " on " << nameOf(target) << std::endl;
    const bool presses = last == 0 || (last == 2 && target != Target::CheckBox && target != Target::Other);
    if (last == 1) {
      RC_ASSERT(ended);
      RC_ASSERT(result == 0);
      RC_ASSERT(boxes.shown().empty());
    } else if (presses && (target == Target::Ok || (last == 0 && (target == Target::CheckBox ||
                                                                    target == Target::Other)))) {
      RC_ASSERT(ended);  // OK's: the notebook stores its pages and ends
      RC_ASSERT(result == 1);
    } else if (presses && target == Target::Cancel) {
      RC_ASSERT(ended);
      RC_ASSERT(result == 0);
    } else {
      RC_ASSERT(!ended);  // a page's button, Apply or Help, or Space on a control
    }
    if (last == 2 && target == Target::CheckBox) RC_ASSERT(checkedAfter != checkedBefore);
    if (last == 2 && target == Target::Other) RC_ASSERT(!opened);
  });
}
}  // namespace
