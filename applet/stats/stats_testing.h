// Test-only: the statistics notebook's fixture. A fresh adapter model, the
// log in a buffer, and the main dialog's device served in-process by the
// simulated driver on a stepped clock (or by a scripted fake driver); the
// kit runs offscreen with the stepped tick.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "applet/stats/aal5_page.h"
#include "applet/stats/stats_dlg.h"
#include "platform/kit/app.h"
#include "platform/kit/harness.h"
#include "sim/clock.h"
#include "sim/driver.h"

class StatsMachine : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Serves the device from the simulator and opens the main dialog's
  // handle; every board of the scenario is present.
  void startDriver(const std::string& scenario = {});
  // Opens the handle on whatever serves "kr7140" now (a fake driver).
  void openDevice();
  // A notebook as the Stats button builds it, after its first showing.
  DStatsDlg* openNotebook(int adapter);
  // Brings a page to the top as a click on its tab would.
  void showPage(StatsPage which);
  // A notebook with its AAL5 page on top.
  DStatsDlgAAL5PG* openAal5(int adapter);
  bool notebookAlive() const { return !alive_.expired(); }
  // Requests of one kind the simulator has answered.
  int answered(std::uint16_t prim, std::uint16_t type) const;
  static std::string text(zForm* page, int id);
  void advance(double seconds) { clock_.advance(seconds); }

  kit::test::Harness& h = kit::test::Harness::instance();
  std::unique_ptr<zApp> app_;
  sim::SteppedClock clock_;
  std::unique_ptr<sim::Driver> driver_;
  std::ostringstream log_;
  DStatsDlg* notebook_ = nullptr;
  std::weak_ptr<bool> alive_;
};
