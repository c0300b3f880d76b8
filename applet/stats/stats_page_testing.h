// Test-only: the fixture a statistics page's tests share. A fresh adapter
// model and shell values, the log in a buffer, the kit's application, and
// the main dialog's device served in-process by the simulated driver on a
// stepped clock (or a scripted fake driver); the page sits alone in a
// notebook of its own.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dai/dai_api.h"
#include "dai/fake_driver_testing.h"
#include "applet/model/atm_devices.h"
#include "applet/base/applet_log.h"
#include "applet/shell/shell_globals.h"
#include "applet/stats/stats_globals.h"
#include "platform/kit/app.h"
#include "platform/kit/harness.h"
#include "platform/kit/notebook.h"
#include "platform/kit/timer.h"
#include "platform/win32/device.h"
#include "sim/clock.h"
#include "sim/driver.h"

class StatsPageMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    static const auto fresh = std::make_unique<AtmDevices>();
    atmDevices = *fresh;
    statRefreshPeriod = 1000;
    deviceOpen = 0;
    hDevice = INVALID_HANDLE_VALUE;
    for (auto& b : boardPresent) b = 0;
    appletLog.attach(log_.rdbuf());
    app_ = std::make_unique<zApp>(nullptr, nullptr, "control", 5);
    zApp::setInstance(app_.get());
  }
  void TearDown() override {
    notebook_.reset();
    h.processEvents();
    EXPECT_EQ(kit::liveTimerCount(), 0);
    if (deviceOpen && driver_) dai_close(0, hDevice);
    deviceOpen = 0;
    hDevice = INVALID_HANDLE_VALUE;
    for (auto& b : boardPresent) b = 0;
    if (driver_) win32::registerDevice("kr7140", {});
    driver_.reset();
    app_.reset();
    appletLog.detach();
  }

  // The main dialog's handle on the simulator running scenario; board 0
  // present.
  void startSim(const std::string& scenario) {
    driver_ = std::make_unique<sim::Driver>(clock_, scenario, [] { return std::vector<std::string>{}; });
    win32::registerDevice("kr7140", [this](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                                           std::vector<std::uint8_t>& out) {
      return driver_->request(code, in, outSize, out);
    });
    deviceOpen = dai_open(0, 0, &hDevice) == 0 ? 1 : 0;
    ASSERT_TRUE(deviceOpen);
    boardPresent[0] = 1;
  }
  // The handle on a scripted driver instead, board 0 present.
  void useFake(FakeDriver& fake) {
    hDevice = fake.handle;
    deviceOpen = 1;
    boardPresent[0] = 1;
  }

  // The page on dialog for adapter, alone in a notebook, after its first
  // showing; the notebook owns it.
  template <class Page>
  Page* openPageOn(int dialog, int adapter) {
    notebook_ = std::make_unique<zNotebookDialog>(nullptr, "Statistics", dialog);
    auto* page = new Page(notebook_.get(), dialog, adapter);
    notebook_->show();
    h.processEvents();
    return page;
  }

  // How many requests of a primitive the simulator has answered.
  int requestsOf(std::uint16_t primitive) const {
    int n = 0;
    for (const sim::JournalEntry& e : driver_->journal())
      if (e.in.size() >= 2 && (e.in[0] | e.in[1] << 8) == primitive) ++n;
    return n;
  }

  kit::test::Harness& h = kit::test::Harness::instance();
  std::unique_ptr<zApp> app_;
  sim::SteppedClock clock_;
  std::unique_ptr<sim::Driver> driver_;
  std::ostringstream log_;
  std::unique_ptr<zNotebookDialog> notebook_;
};
