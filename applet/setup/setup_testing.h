// Test-only: what every test of the Setup pages starts from: the applet's
// window fixture with a machine folder of its own and no driver until
// plugDriver serves the simulated one in-process; at the end every scripted
// modal run has happened and none came unscripted.
// Usage: class LecPageTest : public SetupPageTest {
//          LecPageTest() : SetupPageTest("pelora_lec_pg_") {}
//          void SetUp() override { SetupPageTest::SetUp(); ...the page's adapter... } };
#pragma once
#include <string>

#include "applet/tests/gui_testing.h"

class SetupPageTest : public GuiTest {
 protected:
  // folder: the machine folder's name before the process id; unscripted:
  // what a modal run nobody scripted is called.
  explicit SetupPageTest(std::string folder, std::string unscripted = "a modal run nobody expected")
      : GuiTest(std::move(folder), std::move(unscripted)) {}

  // The demo scenario's driver answers "kr7140" in this process.
  void plugDriver() { serveDriver(); }
};
