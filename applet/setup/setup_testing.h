// Test-only: what every test of the Setup pages starts from: the applet's
// window fixture with a machine folder of its own and no driver until
// plugDriver serves the simulated one in-process; at the end every scripted
// modal run has happened and none came unscripted.
// Usage: class LecPageTest : public SetupPageTest {
//          LecPageTest() : SetupPageTest("pelora_lec_pg_") {}
//          void SetUp() override { SetupPageTest::SetUp(); ...the page's adapter... } };
#pragma once
#include <QComboBox>
#include <QLineEdit>
#include <string>
#include <vector>

#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "applet/model/atm_devices.h"
#include "applet/model/xfer_buffers.h"
#include "applet/tests/gui_testing.h"

class SetupPageTest : public GuiTest {
 protected:
  // folder: the machine folder's name before the process id; unscripted:
  // what a modal run nobody scripted is called.
  explicit SetupPageTest(std::string folder, std::string unscripted = "a modal run nobody expected")
      : GuiTest(std::move(folder), std::move(unscripted)) {}

  // The demo scenario's driver answers "kr7140" in this process.
  void plugDriver() { serveDriver(); }

  // A primary adapter 3 whose classical-IP client is on, with an address,
  // a mask and a remote ATMARP server, as the notebook opens on it.
  static void primaryIpAdapter() {
    currentAdapter = 2;
    atmDevices.phy[2].boardType = 1;
    xferBuffers.phy.boardType = 1;
    xferBuffers.phy.boardInfo.max_vc = 1024;
    xferBuffers.phy.boardInfo.deriveRates();
    advancedSettingsFlag = 0;
    adapterTitle = "Adapter 3";
    IP1577XferBuffer& x = xferBuffers.ip1577;
    x.enabled = 1;
    x.serverCount = 1;
    x.clientAddr[0] = "192.168.1.10";
    x.clientMask[0] = "255.255.255.0";
    x.serverIp[0] = "10.3.0.1";
    x.serverPrefix[0] = "47007900000000000000000000";
    x.serverEsiSel[0] = "00a03e50000100";
  }

  // A page's items as the user meets them.
  template <class W>
  static W* item(zWindow* page, int id) {
    auto* w = qobject_cast<W*>(Harness::find(page, id));
    EXPECT_NE(w, nullptr) << "item " << id;
    return w;
  }
  static bool enabled(zWindow* page, int id) { return Harness::find(page, id)->isEnabled(); }
  static std::string text(zWindow* page, int id) { return item<QLineEdit>(page, id)->text().toStdString(); }
  static void userSelects(zWindow* page, int id, int index) {
    auto* c = item<QComboBox>(page, id);
    c->setCurrentIndex(index);
    Q_EMIT c->activated(index);
  }
  // A drop-down list's entries, top to bottom.
  static std::vector<std::string> entries(zWindow* page, int id) {
    std::vector<std::string> out;
    auto* c = item<QComboBox>(page, id);
    for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    return out;
  }
  void click(zWindow* page, int id) { h.click(Harness::find(page, id)); }
};
