// Test-only: what every test of the Setup pages starts from: the kit
// offscreen with an application object, an empty machine folder of its own
// (no device socket, so only a device registered in the process answers),
// no driver until plugDriver serves the simulated one in-process, a fresh
// model and working copy, the applet log captured; at the end every
// scripted modal run has happened and none came unscripted.
// Usage: class LecPageTest : public SetupPageTest {
//          LecPageTest() : SetupPageTest("pelora_lec_pg_") {}
//          void SetUp() override { SetupPageTest::SetUp(); ...the page's adapter... } };
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "applet/base/applet_log.h"
#include "applet/model/atm_devices.h"
#include "applet/model/xfer_buffers.h"
#include "platform/kit/app.h"
#include "platform/kit/harness.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/scenario.h"

class SetupPageTest : public ::testing::Test {
 protected:
  using Harness = kit::test::Harness;

  // folder: the machine folder's name before the process id; unscripted:
  // what a modal run nobody scripted is called.
  explicit SetupPageTest(std::string folder, std::string unscripted = "a modal run nobody expected")
      : folder_(std::move(folder)), unscriptedText_(std::move(unscripted)) {}

  void SetUp() override {
    app_ = std::make_unique<zApp>(nullptr, nullptr, "control", 5);
    zApp::setInstance(app_.get());
    root_ = std::filesystem::temp_directory_path() / (folder_ + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
    win32::setMachineRoot(root_);
    win32::registerDevice("kr7140", {});
    static const auto freshModel = std::make_unique<AtmDevices>();
    static const auto freshXfer = std::make_unique<XferBuffers>();
    atmDevices = *freshModel;
    xferBuffers = *freshXfer;
    appletLog.attach(log_.rdbuf());
    unscripted_ = h.unscriptedModals();
  }
  void TearDown() override {
    EXPECT_EQ(h.pendingScripts(), 0);
    EXPECT_EQ(h.unscriptedModals(), unscripted_) << unscriptedText_;
    win32::registerDevice("kr7140", {});
    appletLog.detach();
    zApp::setInstance(nullptr);
    app_.reset();
    win32::setMachineRoot({});
    std::filesystem::remove_all(root_);
  }

  // The demo scenario's driver answers "kr7140" in this process.
  void plugDriver() {
    driver_ = std::make_unique<sim::Driver>(clock_, sim::demoScenario(), [] { return std::vector<std::string>{}; });
    win32::registerDevice("kr7140", [this](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                                           std::vector<std::uint8_t>& out) {
      return driver_->request(code, in, outSize, out);
    });
  }

  Harness& h = Harness::instance();
  std::unique_ptr<zApp> app_;
  std::filesystem::path root_;
  std::ostringstream log_;
  sim::SteppedClock clock_;
  std::unique_ptr<sim::Driver> driver_;
  int unscripted_ = 0;

 private:
  std::string folder_;
  std::string unscriptedText_;
};
