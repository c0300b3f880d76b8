// The Setup pages' shared item switching, and the notebook's device handle
// (closed until a notebook opens it).
#include "applet/setup/config_page.h"

#include <QWidget>

#include "platform/kit/controls.h"

HANDLE setupDevice = INVALID_HANDLE_VALUE;
std::uint8_t setupDeviceOpen = 0;

void DConfigPage::enableItems(std::span<const int> ids, bool on) {
  for (int id : ids) {
    if (zControl* c = control(id))
      c->enable(on);
    else if (QWidget* w = item(id))
      w->setEnabled(on);
  }
}
