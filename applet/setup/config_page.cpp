// The Setup pages' shared item switching, and the notebook's device handle
// (closed until a notebook opens it).
#include "applet/setup/config_page.h"

#include <QLineEdit>
#include <QWidget>

#include <string>

#include "applet/widgets/fields/formatted_edit.h"

#include "platform/kit/controls.h"
#include "platform/win32/msgbox.h"

// Holds the notebook's device handle and open flag, closed until a notebook opens them, and the
// helpers every Setup page shares: switching items, passing a VPI change to the notebook, refusing
// to store a failing picture field, and reporting a PVC that could not be restored.
HANDLE setupDevice = INVALID_HANDLE_VALUE;
std::uint8_t setupDeviceOpen = 0;

void DConfigPage::enableItems(std::span<const int> ids, bool on) {
  for (int id : ids) {
    // An attached control wins; the bare template item is used only when no control is attached,
    // and an id with neither is skipped.
    if (zControl* c = control(id))
      c->enable(on);
    else if (QWidget* w = item(id))
      w->setEnabled(on);
  }
}

void DConfigPage::tellSetupVpi() {
  // The cast gives null once the notebook is no longer a DConfigBook, and the call is then
  // skipped.
  if (auto* book = dynamic_cast<DConfigBook*>(notebook())) book->followSetupVpi();
}

bool DConfigPage::storable(bool tell) {
  for (QLineEdit* w : widget()->findChildren<QLineEdit*>()) {
    auto* field = dynamic_cast<zStringEdit*>(zWindow::of(w));
    // Non-string fields and disabled fields are never checked; the first enabled field that fails
    // validation ends the scan.
    if (!field || !field->isEnabled() || field->validate()) continue;
    if (tell) field->setFocus();  // the caret is where the picture failed
    return false;
  }
  return true;
}

void DConfigPage::tellPvcNotRestored(unsigned vci) {
  const std::string text =
      "Unable to Dynamically Restore the PVC on VCI " + std::to_string(vci) + "\nIt was removed from the Static Configuration.";
  MessageBoxA(handle(), text.c_str(), "PVC Error", MB_OK | MB_ICONWARNING);
}
