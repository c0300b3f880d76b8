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
#include "applet/setup/dialogs/pvc_edit_records.h"
#include "applet/setup/lec_pg.h"
#include "applet/setup/lec_pg_ids.h"
#include "applet/setup/lec_pvc_tbl.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/shell/shell_globals.h"
#include "platform/kit/app.h"
#include "platform/kit/harness.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/scenario.h"

class LecPageTest : public ::testing::Test {
 protected:
  using Harness = kit::test::Harness;

  void SetUp() override {
    Harness::instance();
    app_ = std::make_unique<zApp>(nullptr, nullptr, "control", 5);
    zApp::setInstance(app_.get());
    root_ = std::filesystem::temp_directory_path() / ("pelora_lec_pg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
    win32::setMachineRoot(root_);
    win32::registerDevice("kr7140", {});
    static const auto freshModel = std::make_unique<AtmDevices>();
    static const auto freshXfer = std::make_unique<XferBuffers>();
    atmDevices = *freshModel;
    xferBuffers = *freshXfer;
    currentAdapter = 0;
    atmDevices.phy[0].boardType = 1;
    xferBuffers.phy.boardType = 1;
    xferBuffers.phy.boardInfo = BoardInfo();
    xferBuffers.phy.boardInfo.deriveRates();
    xferBuffers.phy.boardInfo.max_vc = 1024;
    atmDevices.clientCount[0] = 2;
    for (LECXferBuffer& c : xferBuffers.lec) c.defaultPvc = -1;
    initLecPvcEditRecord();
    advancedSettingsFlag = 0;
    adapterTitle = "Adapter 1";
    appletLog.attach(log_.rdbuf());
    unscripted_ = h.unscriptedModals();
  }
  void TearDown() override {
    EXPECT_EQ(h.pendingScripts(), 0);
    EXPECT_EQ(h.unscriptedModals(), unscripted_) << "a modal run nobody expected";
    nb_.reset();
    win32::registerDevice("kr7140", {});
    appletLog.detach();
    zApp::setInstance(nullptr);
    app_.reset();
    win32::setMachineRoot({});
    std::filesystem::remove_all(root_);
  }

  void plugDriver() {
    driver_ = std::make_unique<sim::Driver>(clock_, sim::demoScenario(), [] { return std::vector<std::string>{}; });
    win32::registerDevice("kr7140", [this](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                                           std::vector<std::uint8_t>& out) {
      return driver_->request(code, in, outSize, out);
    });
  }

  // A fresh notebook (the old one goes first) and its LEC page.
  DConfigDlgLECPG* open() {
    nb_.reset();
    nb_ = std::make_unique<DConfigDlg>(nullptr);
    auto* p = static_cast<DConfigDlgLECPG*>(nb_->page(DConfigDlg::LEC));
    EXPECT_NE(p, nullptr);
    return p;
  }

  template <class W>
  static W* item(zWindow* page, int id) {
    auto* w = qobject_cast<W*>(Harness::find(page, id));
    EXPECT_NE(w, nullptr) << "item " << id;
    return w;
  }
  static bool checked(zWindow* page, int id) { return item<QCheckBox>(page, id)->isChecked(); }
  static bool enabled(zWindow* page, int id) { return Harness::find(page, id)->isEnabled(); }
  static std::string text(zWindow* page, int id) { return item<QLineEdit>(page, id)->text().toStdString(); }
  static std::vector<std::string> entries(zWindow* page, int id) {
    std::vector<std::string> out;
    auto* c = item<QComboBox>(page, id);
    for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    return out;
  }
  static std::string shownEntry(zWindow* page, int id) {
    return item<QComboBox>(page, id)->currentText().toStdString();
  }
  static void userSelects(zWindow* page, int id, int index) {
    auto* c = item<QComboBox>(page, id);
    c->setCurrentIndex(index);
    Q_EMIT c->activated(index);
  }
  void click(zWindow* page, int id) { h.click(Harness::find(page, id)); }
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

  Harness& h = Harness::instance();
  std::unique_ptr<zApp> app_;
  std::filesystem::path root_;
  std::ostringstream log_;
  sim::SteppedClock clock_;
  std::unique_ptr<sim::Driver> driver_;
  std::unique_ptr<DConfigDlg> nb_;
  int unscripted_ = 0;
};
