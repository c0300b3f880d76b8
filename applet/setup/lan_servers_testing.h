// Test-only fixture of the LAN Emulation server pages: the kit offscreen, a
// fresh machine folder, a Primary adapter with advanced settings on, the
// simulated driver plugged in on demand, and helpers over the page items.
#pragma once
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "applet/model/atm_devices.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/config_dlg.h"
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

// The page as the notebook builds it; the notebook's window tree owns it.
template <class Page>
Page* addPage(DConfigDlg& nb, int resourceId) {
  return new Page(&nb, resourceId);
}

class LanServersTest : public ::testing::Test {
 protected:
  using Harness = kit::test::Harness;

  void SetUp() override {
    Harness::instance();
    app_ = std::make_unique<zApp>(nullptr, nullptr, "control", 5);
    zApp::setInstance(app_.get());
    root_ = std::filesystem::temp_directory_path() / ("pelora_lan_servers_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
    win32::setMachineRoot(root_);
    win32::registerDevice("kr7140", {});
    static const auto freshModel = std::make_unique<AtmDevices>();
    static const auto freshXfer = std::make_unique<XferBuffers>();
    atmDevices = *freshModel;
    xferBuffers = *freshXfer;
    // A Backup adapter's notebook has the Physical page alone, so these
    // tests meet no sister page; each test adds the page it looks at.
    currentAdapter = 0;
    atmDevices.phy[0].boardType = 0;
    xferBuffers.phy.boardType = 0;
    advancedSettingsFlag = 1;
    adapterTitle = "Adapter 1";
    appletLog.attach(log_.rdbuf());
    unscripted_ = h.unscriptedModals();
  }
  void TearDown() override {
    EXPECT_EQ(h.pendingScripts(), 0);
    EXPECT_EQ(h.unscriptedModals(), unscripted_) << "a modal run nobody expected";
    win32::registerDevice("kr7140", {});
    appletLog.detach();
    advancedSettingsFlag = 0;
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


  template <class W>
  static W* item(zWindow* page, int id) {
    auto* w = qobject_cast<W*>(Harness::find(page, id));
    EXPECT_NE(w, nullptr) << "item " << id;
    return w;
  }
  static bool enabled(zWindow* page, int id) { return Harness::find(page, id)->isEnabled(); }
  static void userSelects(zWindow* page, int id, int index) {
    auto* c = item<QComboBox>(page, id);
    c->setCurrentIndex(index);
    Q_EMIT c->activated(index);
  }
  static std::string text(zWindow* page, int id) { return item<QLineEdit>(page, id)->text().toStdString(); }

  Harness& h = Harness::instance();
  std::unique_ptr<zApp> app_;
  std::filesystem::path root_;
  std::ostringstream log_;
  sim::SteppedClock clock_;
  std::unique_ptr<sim::Driver> driver_;
  int unscripted_ = 0;
};
