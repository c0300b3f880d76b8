// A machine folder for the applet's tests: the applet's window fixture with
// the demo registry and the demo configuration that matches the simulator's
// demo scenario, and (when asked) the simulated driver served on the device
// socket.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "applet/shell/main_dlg.h"
#include "applet/tests/gui_testing.h"
#include "platform/win32/device.h"

class AppletMachine : public GuiTest {
 public:
  // The statistics notebook on screen, none when none is open.
  static QWidget* openStatistics();

 protected:
  AppletMachine() : GuiTest("applet-test-") {}
  void SetUp() override;
  void TearDown() override;

  // Serves dev/kr7140 from the simulator, with the demo or another scenario.
  void startDriver(const std::string& scenario = {});
  std::unique_ptr<DMainDlg> openMainDialog();
  // Requests of one kind the simulator has answered so far.
  int answered(std::uint16_t prim, std::uint16_t type) const { return requestsOf(prim, type); }
  std::string cell(const DMainDlg& d, int col, int row) const;

  std::unique_ptr<win32::DeviceServer> server_;
};

// The demo's configuration files (machine/demo-atm, as make-machine installs
// them for the demo seed) into a drivers\etc\atm folder.
void installDemoConfig(const std::filesystem::path& atmFolder);
