// The applet tests' machine folder and simulated driver.
#include "applet/tests/shell/applet_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <fstream>

#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/tests/machine_testing.h"
#include "platform/win32/machine.h"
#include "platform/win32/reg/regfile.h"
#include "platform/win32/registry.h"
#include "sim/scenario.h"

namespace fs = std::filesystem;

// Copies the demo's configuration from the source tree's machine/demo-atm into the given folder
// through copyWithCrLf.
void installDemoConfig(const std::filesystem::path& atmFolder) {
  machine_test::copyWithCrLf(fs::path(PELORA_SOURCE_DIR_PATH) / "machine/demo-atm", atmFolder);
}

// Scans the top-level widgets; the first visible one whose title starts with "Statistics" is
// returned, nullptr when there is none.
QWidget* AppletMachine::openStatistics() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle().startsWith("Statistics")) return w;
  return nullptr;
}

// GuiTest's own setup runs first; the registry is switched to memory before the demo registry is
// imported, so the import lands there, and the console and trace flags start at zero.
void AppletMachine::SetUp() {
  GuiTest::SetUp();
  fs::create_directories(root_ / "dev");
  installDemoConfig(machine_test::atmFolder());
  win32::registry::useInMemory();
  ASSERT_NO_FATAL_FAILURE(machine_test::importDemoRegistry());
  consoleLogFlag = consoleActive = traceDaiCalls = 0;
}

void AppletMachine::TearDown() {
  // The server's handler calls driver_, so the server is released first, before anything else is
  // restored.
  server_.reset();
  consoleLogFlag = consoleActive = traceDaiCalls = advancedSettingsFlag = 0;
  // The configuration editor made the folder the current directory.
  if (chdir("/") != 0) ADD_FAILURE() << "chdir";
  // Undoes the in-memory registry chosen in SetUp.
  win32::registry::useMachineFolder();
  GuiTest::TearDown();
}

void AppletMachine::startDriver(const std::string& scenario) {
  // An empty scenario selects the demo scenario; the driver exists before the server, whose
  // handler forwards every request to driver_.
  driver_ = std::make_unique<sim::Driver>(clock_, scenario.empty() ? sim::demoScenario() : scenario,
                                          [] { return std::vector<std::string>{}; });
  server_ = std::make_unique<win32::DeviceServer>(
      "kr7140", [this](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize, std::vector<std::uint8_t>& out) {
        return driver_->request(code, in, outSize, out);
      });
}

std::unique_ptr<DMainDlg> AppletMachine::openMainDialog() {
  auto d = std::make_unique<DMainDlg>(nullptr);
  // Lets pending events run before the test inspects the new dialog.
  h.processEvents();
  return d;
}

std::string AppletMachine::cell(const DMainDlg& d, int col, int row) const {
  return d.grid()->model()->text({col, row});
}
