// Test-only fixture of the LEC page: the kit offscreen, a fresh machine
// folder, a Primary adapter with a given number of clients, the simulated
// driver plugged in on demand, and helpers over the page's items.
#pragma once
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "applet/model/atm_devices.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/config_dlg.h"
#include "applet/setup/setup_testing.h"
#include "applet/setup/dialogs/pvc_edit_records.h"
#include "applet/setup/lec_pg.h"
#include "applet/setup/lec_pg_ids.h"
#include "applet/setup/lec_pvc_tbl.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "platform/kit/app.h"
#include "platform/kit/harness.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/scenario.h"

class LecPageTest : public SetupPageTest {
 protected:
  LecPageTest() : SetupPageTest("pelora_lec_pg_") {}

  void SetUp() override {
    SetupPageTest::SetUp();
    currentAdapter = 0;
    atmDevices.phy[0].boardType = 1;
    xferBuffers.phy.boardType = 1;
    xferBuffers.phy.boardInfo = BoardInfo();
    xferBuffers.phy.boardInfo.deriveRates();
    xferBuffers.phy.boardInfo.max_vc = 1024;
    atmDevices.clientCount[0] = 2;
    // As the model's copy gives them: a client's server address is whole.
    for (LECXferBuffer& c : xferBuffers.lec) {
      c.defaultPvc = -1;
      c.serverPrefix = "40000000000000000000000000";
      c.serverEsiSel = "00000000000000";
    }
    initLecPvcEditRecord();
    advancedSettingsFlag = 0;
    adapterTitle = "Adapter 1";
  }
  void TearDown() override {
    nb_.reset();
    SetupPageTest::TearDown();
  }

  // A fresh notebook (the old one goes first) and its LEC page.
  DConfigDlgLECPG* open() {
    nb_.reset();
    nb_ = std::make_unique<DConfigDlg>(nullptr);
    auto* p = static_cast<DConfigDlgLECPG*>(nb_->page(DConfigDlg::LEC));
    EXPECT_NE(p, nullptr);
    return p;
  }

  static bool checked(zWindow* page, int id) { return item<QCheckBox>(page, id)->isChecked(); }
  static std::string shownEntry(zWindow* page, int id) {
    return item<QComboBox>(page, id)->currentText().toStdString();
  }
  void typeInto(zWindow* page, int id, const std::string& s) {
    auto* e = item<QLineEdit>(page, id);
    e->selectAll();
    h.type(e, s);
  }
  static QTabBar* tabBar(zWindow* page) { return item<QTabBar>(page, IDC_LECPG_TABS); }
  std::vector<std::string> logLines() const {
    std::vector<std::string> out;
    std::istringstream in(log_.str());
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  bool logged(const std::string& line) const {
    for (const std::string& l : logLines())
      if (l == line) return true;
    return false;
  }

  std::unique_ptr<DConfigDlg> nb_;
};
