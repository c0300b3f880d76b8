// Test-only: the statistics notebook's fixture: the applet's window fixture
// with three adapters in the model and the main dialog's device served
// in-process by the simulated driver (or by a scripted fake driver).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "applet/stats/aal5_page.h"
#include "applet/stats/stats_dlg.h"
#include "applet/tests/gui_testing.h"

class StatsMachine : public GuiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Serves the device from the simulator and opens the main dialog's
  // handle; every board of the scenario is present.
  void startDriver(const std::string& scenario = {});
  // A notebook as the Stats button builds it, after its first showing.
  DStatsDlg* openNotebook(int adapter);
  // Brings a page to the top as a click on its tab would.
  void showPage(StatsPage which);
  // A notebook with its AAL5 page on top.
  DStatsDlgAAL5PG* openAal5(int adapter);
  bool notebookAlive() const { return !alive_.expired(); }
  // Requests of one kind the simulator has answered.
  int answered(std::uint16_t prim, std::uint16_t type) const { return requestsOf(prim, type); }
  static std::string text(zForm* page, int id);
  void advance(double seconds) { clock_.advance(seconds); }

  DStatsDlg* notebook_ = nullptr;
  std::weak_ptr<bool> alive_;
};
