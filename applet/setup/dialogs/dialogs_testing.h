// Shared set-up of the PVC and address dialog tests: the harness, a board
// with known limits in the working transfer copy, fresh edit records and
// limit counters, scripted message boxes, and typed access to a dialog's
// controls by id.
#pragma once
#include <gtest/gtest.h>

#include <QComboBox>
#include <memory>

#include "applet/model/xfer_buffers.h"
#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/widgets/fields/fields_testing.h"
#include "applet/setup/dialogs/pvc_edit_records.h"
#include "applet/tests/kit_testing.h"
#include "platform/kit/controls.h"
#include "platform/win32/msgbox.h"

namespace dialogs_test {

using ::resetLimitCounters;

class DialogTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    boxes = std::make_unique<win32::ScriptedMessageBoxes>();
    xferBuffers.phy.boardInfo = BoardInfo();
    xferBuffers.phy.boardInfo.deriveRates();  // OC3c: 352768 cells/s, ABR capable
    xferBuffers.phy.boardInfo.max_vc = 1024;
    initLecPvcEditRecord();
    initIpPvcEditRecord();
    resetLimitCounters();
    owner = std::make_unique<zFormDialog>(nullptr, IDD_CLIENT_ENTRY);
    owner->show();
  }
  void TearDown() override {
    owner.reset();
    boxes.reset();
    KitTest::TearDown();
  }
  // The page a dialog is opened from (an ended dialog without one ends the
  // application's loop).
  zWindow* page() { return owner.get(); }
  // A new responder for the next case (the old one puts its form back first).
  void freshBoxes() {
    boxes.reset();
    boxes = std::make_unique<win32::ScriptedMessageBoxes>();
  }

  template <class T>
  static T* ctl(zForm& form, int id) {
    auto* c = dynamic_cast<T*>(form.control(id));
    EXPECT_NE(c, nullptr) << "control " << id;
    return c;
  }
  static std::string textOf(zForm& form, int id) { return form.control(id)->text(); }
  // The user picks an entry of a drop-down list.
  static void choose(zForm& form, int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(form.item(id));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  // Focus into the field, then away to another item.
  void leave(zForm& form, int id, int to) {
    h->focus(form.item(id));
    h->focus(form.item(to));
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes->shown()) out.push_back(b.caption + ": " + b.text);
    return out;
  }

  // The cases reach the kit's harness through a pointer.
  kit::test::Harness* const h = &Harness::instance();
  std::unique_ptr<zFormDialog> owner;
  std::unique_ptr<win32::ScriptedMessageBoxes> boxes;
};

}  // namespace dialogs_test
