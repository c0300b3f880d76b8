// Test-only: the applet's windows over the simulated driver. On top of the
// kit's fixture: the applet's application object, a fresh adapter model and
// working copy, the applet log in a buffer, the main dialog's device handle
// closed, an empty machine folder of its own when named (no device socket,
// so only a device registered in the process answers), and the simulated
// driver served in-process for "kr7140" on a stepped clock when asked.
// Usage: class LecsPage : public GuiTest {
//          void SetUp() override { GuiTest::SetUp(); serveDriver(kScenario); openDevice(); } };
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "applet/base/applet_log.h"
#include "applet/model/atm_devices.h"
#include "applet/model/xfer_buffers.h"
#include "applet/base/shell_globals.h"
#include "applet/tests/kit_testing.h"
#include "dai/dai_api.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/scenario.h"

class GuiTest : public KitTest {
 protected:
  // folder: the machine folder's name before the process id, none if empty.
  explicit GuiTest(std::string folder = {}, std::string unscripted = "a modal run nobody expected")
      : KitTest(WithApp, std::move(unscripted)), folder_(std::move(folder)) {}

  void SetUp() override {
    KitTest::SetUp();
    if (!folder_.empty()) {
      // A folder of this test's own: the device connections a process keeps
      // for a folder's sockets then never reach an earlier test's driver.
      static int tests = 0;
      root_ = std::filesystem::temp_directory_path() /
              (folder_ + std::to_string(::getpid()) + "-" + std::to_string(++tests));
      std::filesystem::create_directories(root_);
      win32::setMachineRoot(root_);
    }
    win32::registerDevice("kr7140", {});
    static const auto freshModel = std::make_unique<AtmDevices>();
    static const auto freshXfer = std::make_unique<XferBuffers>();
    atmDevices = *freshModel;
    xferBuffers = *freshXfer;
    closeDevice();
    appletLog.attach(log_.rdbuf());
  }
  void TearDown() override {
    closeDevice();
    win32::registerDevice("kr7140", {});
    driver_.reset();
    appletLog.detach();
    KitTest::TearDown();
    if (!folder_.empty()) {
      win32::setMachineRoot({});
      std::error_code ec;
      std::filesystem::remove_all(root_, ec);
    }
  }

  // The simulator running scenario (the demo's if empty) answers "kr7140"
  // in this process.
  void serveDriver(const std::string& scenario = {}) {
    driver_ = std::make_unique<sim::Driver>(clock_, scenario.empty() ? sim::demoScenario() : scenario,
                                            [] { return std::vector<std::string>{}; });
    win32::registerDevice("kr7140", [this](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                                           std::vector<std::uint8_t>& out) {
      return driver_->request(code, in, outSize, out);
    });
  }
  // Opens the main dialog's handle on whatever serves "kr7140" now.
  void openDevice() {
    deviceOpen = dai_open(0, 0, &hDevice) == 0 ? 1 : 0;
    opened_ = deviceOpen != 0;
    ASSERT_TRUE(deviceOpen);
  }
  // Marks present the boards the simulator's scenario has, with the state
  // and partner the main dialog's poll would read.
  void boardsOfScenario() {
    driver_->withModel([](sim::Model& m) {
      for (int i = 0; i < MAX_ADAPTERS; ++i) {
        boardPresent[i] = m.adapters[i].present ? 1 : 0;
        if (boardPresent[i]) atmDevices.phy[i].setRlsStatus(m.adapters[i].rls.state, m.adapters[i].rls.partner);
      }
      return 0;
    });
  }
  // Requests of a primitive (of one table type, when given) the simulator
  // has answered for "kr7140".
  int requestsOf(std::uint16_t prim, int type = -1) const {
    int n = 0;
    for (const sim::JournalEntry& e : driver_->journal()) {
      if (e.device != "kr7140" || e.in.size() < 2 || (e.in[0] | e.in[1] << 8) != prim) continue;
      if (type < 0 || (e.in.size() >= 4 && (e.in[2] | e.in[3] << 8) == type)) ++n;
    }
    return n;
  }

  std::filesystem::path root_;
  std::ostringstream log_;
  sim::SteppedClock clock_;
  std::unique_ptr<sim::Driver> driver_;

 private:
  // Closes the handle if this fixture opened it; a scripted driver's handle
  // is only forgotten.
  void closeDevice() {
    if (opened_ && deviceOpen) dai_close(0, hDevice);
    opened_ = false;
    deviceOpen = 0;
    hDevice = INVALID_HANDLE_VALUE;
    for (auto& b : boardPresent) b = 0;
  }

  std::string folder_;
  bool opened_ = false;
};
