// A machine folder for the applet's tests: the demo registry and the demo
// configuration that matches the simulator's demo scenario, a fresh adapter
// model, the log in a buffer, and (when asked) the simulated driver served
// in-process on the device socket with a stepped clock.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "applet/shell/main_dlg.h"
#include "platform/kit/app.h"
#include "platform/kit/harness.h"
#include "platform/win32/device.h"
#include "sim/clock.h"
#include "sim/driver.h"

class AppletMachine : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Serves dev/kr7140 from the simulator, with the demo or another scenario.
  void startDriver(const std::string& scenario = {});
  std::unique_ptr<DMainDlg> openMainDialog();
  // Requests of one kind the simulator has answered so far.
  int answered(std::uint16_t prim, std::uint16_t type) const;
  std::string cell(const DMainDlg& d, int col, int row) const;

  kit::test::Harness& h = kit::test::Harness::instance();
  // The applet's application object: message boxes are the kit's.
  std::unique_ptr<zApp> app_;
  std::string root_;
  sim::SteppedClock clock_;
  std::unique_ptr<sim::Driver> driver_;
  std::unique_ptr<win32::DeviceServer> server_;
  std::ostringstream log_;
};

// The demo's configuration files (machine/demo-atm, as make-machine installs
// them for the demo seed) into a drivers\etc\atm folder.
void installDemoConfig(const std::filesystem::path& atmFolder);
