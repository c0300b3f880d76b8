// The MPOA counters dialog over the simulated driver: tabs and the client
// chosen at opening, the driver's values without a baseline, the blanking
// tab change, the tick rule, failures and the timer's period.
#include <gtest/gtest.h>

#include <QTabBar>
#include <memory>

#include "dai/dai_api.h"
#include "applet/model/atm_devices.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/mpoa_counters_dlg.h"
#include "applet/stats/mpoa_ids.h"
#include "applet/stats/stats_globals.h"
#include "applet/stats/stats_testing.h"
#include "platform/kit/controls.h"
#include "sim/faults_testing.h"

namespace {

// Board 0: clients 0 (state 6), 1 (state 5), 2 (7) and 3 (8); the global
// words start at 2^32 - 1 and 1..9, client 2's at 100..109 with word 1
// growing one a second, client 3's at 300..309. Board 1: one client.
constexpr const char* kScenario = R"({
  "adapters": [
    { "board": 0, "mac": "00:a0:3e:10:00:01",
      "mpoa_global": [{"base": 4294967295}, {"base": 1}, {"base": 2}, {"base": 3}, {"base": 4},
                      {"base": 5}, {"base": 6}, {"base": 7}, {"base": 8}, {"base": 9}],
      "lecs": [
        { "unit": 0, "version": 2, "state": 6 },
        { "unit": 1, "version": 2, "state": 5,
          "mpoa": { "counters": [{"base": 900}] } },
        { "unit": 2, "version": 2, "state": 7,
          "mpoa": { "counters": [{"base": 100}, {"base": 101, "rate": 1}, {"base": 102}, {"base": 103},
                                 {"base": 104}, {"base": 105}, {"base": 106}, {"base": 107},
                                 {"base": 108}, {"base": 109}] } },
        { "unit": 3, "version": 2, "state": 8,
          "mpoa": { "counters": [{"base": 300}, {"base": 301}, {"base": 302}, {"base": 303},
                                 {"base": 304}, {"base": 305}, {"base": 306}, {"base": 307},
                                 {"base": 308}, {"base": 309}] } }
      ] },
    { "board": 1, "mac": "00:a0:3e:10:00:02",
      "mpoa_global": [{"base": 11}],
      "lecs": [ { "unit": 0, "version": 2, "state": 7 } ] }
  ]
})";

// Control ids of the global fields in reply-word order; globalField(i) reads the i-th.
constexpr int kGlobalIds[] = {340, 342, 344, 345, 346, 347, 348, 349, 350, 351};

class MpoaCounters : public StatsMachine {
 protected:
  void SetUp() override {
    StatsMachine::SetUp();
    // The dialog builds its tabs from these counts, which match the scenario's clients.
    atmDevices.clientCount[0] = 4;
    atmDevices.clientCount[1] = 1;
  }
  void TearDown() override {
    // The dialog and its timer go before the simulated machine they query.
    dlg_.reset();
    StatsMachine::TearDown();
  }
  DMPOACountersDlg* open(int adapter, int client) {
    dlg_ = std::make_unique<DMPOACountersDlg>(nullptr, IDD_MPOA_COUNTERS, adapter, client);
    return dlg_.get();
  }
  std::string clientField(int i) const { return text(dlg_.get(), IDC_MPOA_LEC_FIRST + i); }
  std::string globalField(int i) const { return text(dlg_.get(), kGlobalIds[i]); }
  // As the user clicks the tab with that id.
  void clickTab(int tabId) {
    // The dialog adds its tabs in order from id 1, so the bar index is the id minus one. Changing
    // it runs on_select as a click would.
    auto* bar = qobject_cast<QTabBar*>(kit::test::Harness::find(dlg_.get(), IDC_MPOA_TABS));
    ASSERT_NE(bar, nullptr);
    bar->setCurrentIndex(tabId - 1);
  }
  std::unique_ptr<DMPOACountersDlg> dlg_;
};

TEST_F(MpoaCounters, OpensOnTheGivenClientWithTheDriversValues) {
  startDriver(kScenario);
  DMPOACountersDlg* d = open(0, 2);
  EXPECT_EQ(d->caption(), "MPOA Counters");
  ASSERT_EQ(d->tabs()->count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d->tabs()->tabText(i), "LEC " + std::to_string(i + 1));
  // Client 2 opened, so tab id 3 is selected.
  EXPECT_EQ(d->tabs()->selectedId(), 3);
  // Filled before it shows; the top word shows unsigned.
  EXPECT_EQ(globalField(0), "4294967295");
  for (int i = 1; i < 10; ++i) EXPECT_EQ(globalField(i), std::to_string(i)) << i;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(clientField(i), std::to_string(100 + i)) << i;
  EXPECT_FALSE(d->control(IDOK)->isVisible());
  EXPECT_EQ(d->control(IDCANCEL)->text(), "Close");
  // Client 2 is in state 7, so its counters are asked.
  EXPECT_EQ(d->refresh(0, 2), DMPOACountersDlg::kClientAsked);
}

TEST_F(MpoaCounters, ValuesFollowTheDriverFromTickToTickWithoutBaseline) {
  startDriver(kScenario);
  open(0, 2);
  ASSERT_NE(dlg_->timer(), nullptr);
  EXPECT_EQ(dlg_->timer()->period(), 1000);
  advance(5);
  // advance(5) moves the driver's word 1 from 101 to 106. Nine steps are still short of the 1000
  // period, so the field shows 106 only after the tenth step brings the tick.
  h.step(9);
  EXPECT_EQ(clientField(1), "101");  // not yet a full period
  h.step(1);
  EXPECT_EQ(clientField(1), "106");
  // No baseline is subtracted and the top word does not change, so it stays at 2^32 - 1.
  EXPECT_EQ(globalField(0), "4294967295");
}

TEST_F(MpoaCounters, ATabChangeBlanksTheClientFieldsUntilTheNextTick) {
  startDriver(kScenario);
  open(0, 2);
  clickTab(4);
  // Tab 4 is client 3, in state 8: its fields blank at once and fill with 300..309 at the next
  // tick.
  EXPECT_EQ(dlg_->client(), 3);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(clientField(i), " ") << i;
  h.step(10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(clientField(i), std::to_string(300 + i)) << i;
  // A client in state 5 (or 6) is not asked: its fields stay blank.
  int asked = answered(0x101, GET_MPC_LEC_CNTRS.type);
  clickTab(2);
  h.step(20);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(clientField(i), " ") << i;
  // No client-counter request was answered while client 1 was shown; refresh(0, 1) gives 0 for the
  // same reason.
  EXPECT_EQ(answered(0x101, GET_MPC_LEC_CNTRS.type), asked);
  EXPECT_EQ(dlg_->refresh(0, 1), 0);
  clickTab(1);
  // Tab 1 is client 0, in state 6, so the blank stays after the tick.
  EXPECT_EQ(dlg_->client(), 0);
  h.step(10);
  EXPECT_EQ(clientField(0), " ");
}

TEST_F(MpoaCounters, ManyClientsAreTabbedByNumberAlone) {
  atmDevices.clientCount[0] = 9;
  startDriver(kScenario);
  DMPOACountersDlg* d = open(0, 0);
  // Nine clients exceed seven, so the tabs carry only their number.
  ASSERT_EQ(d->tabs()->count(), 9);
  EXPECT_EQ(d->tabs()->tabText(0), "1");
  EXPECT_EQ(d->tabs()->tabText(8), "9");
  EXPECT_EQ(d->tabs()->selectedId(), 1);
  // Empty rather than a space: these fields were neither filled nor blanked by a tab change.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(clientField(i), "") << i;  // state 6
}

TEST_F(MpoaCounters, NothingIsAskedWithoutTheDriverOrTheAdapter) {
  // Closed device: fields stay empty, the tick does nothing.
  open(0, 2);
  h.step(20);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(globalField(i), "");
  EXPECT_EQ(dlg_->refresh(0, 2), 0);
  dlg_.reset();
  // Open device, absent adapter: no request objects, no requests.
  startDriver(kScenario);
  // The adapter is absent only while the constructor runs. Restoring it afterwards does not create
  // the request objects, so the ticks ask nothing.
  boardPresent[0] = 0;
  open(0, 2);
  boardPresent[0] = 1;
  h.step(10);
  EXPECT_EQ(globalField(0), "");
  EXPECT_EQ(answered(0x101, GET_MPC_GLB_CNTRS.type), 0);
  EXPECT_EQ(dlg_->refresh(0, 2), 0);
}

TEST_F(MpoaCounters, AFailedRequestLeavesItsFieldsAsTheyWere) {
  startDriver(kScenario);
  open(0, 2);
  advance(3);
  // advance(3) put word 1 at 104 in the driver. The failed tick leaves the 101 read at opening,
  // and the global fields are unchanged too.
  driver_->addFault({0x101, GET_MPC_LEC_CNTRS.type, 1, true, 0});  // the client counters, once
  h.step(10);
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_EQ(clientField(1), "101");
  EXPECT_EQ(globalField(1), "1");
  h.step(10);
  // The next tick has no fault left and shows 104.
  EXPECT_EQ(clientField(1), "104");
  driver_->addFault({0x101, GET_MPC_GLB_CNTRS.type, 1, true, 0});
  // With the state request failing, the client counters are not asked: advance(1) moves the
  // driver's word to 105, yet the field keeps 104. The failed global request leaves the top word
  // as it was.
  driver_->addFault({0x14, GET_LEC_STATE.type, 1, true, 0});
  advance(1);
  h.step(10);
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_EQ(clientField(1), "104");
  EXPECT_EQ(globalField(0), "4294967295");
}

TEST_F(MpoaCounters, AnotherAdapterNotesTheLinkInTheLog) {
  startDriver(kScenario);
  open(1, 0);
  // Board 1's only scenario global word has base 11.
  EXPECT_EQ(globalField(0), "11");
  auto warnings = [&] {
    int n = 0;
    // Counts occurrences of the warning text, restarting the search one past each match.
    for (std::size_t at = 0; (at = log_.str().find("*** Link value NOT used: 1", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  // One warning comes from the fill at opening, and one more from each tick.
  EXPECT_EQ(warnings(), 1);
  h.step(10);
  EXPECT_EQ(warnings(), 2);
}

TEST_F(MpoaCounters, ReopeningRestartsTheTimerAtTheCurrentPeriod) {
  startDriver(kScenario);
  open(0, 2);
  statRefreshPeriod = 3000;
  // The running timer keeps the period it was started with.
  EXPECT_EQ(dlg_->timer()->period(), 1000);  // built before the change
  dlg_.reset();
  // Destroying the dialog leaves no live timer.
  EXPECT_EQ(kit::liveTimerCount(), 0);
  open(0, 2);
  EXPECT_EQ(dlg_->timer()->period(), 3000);
  dlg_->stopTimer();
  EXPECT_EQ(dlg_->timer(), nullptr);
  dlg_->startTimer();
  // A second startTimer while one runs still leaves a single live timer.
  dlg_->startTimer();  // one timer only
  EXPECT_EQ(kit::liveTimerCount(), 1);
}

TEST_F(MpoaCounters, CloseEndsTheModalRun) {
  startDriver(kScenario);
  open(0, 2);
  // The script runs inside the modal loop. A tick still fills the fields (word 0 of client 2 does
  // not grow, so it reads 100), then Close ends the run with 0.
  h.onNextModal([&](QWidget* w) {
    EXPECT_EQ(kit::test::Harness::caption(w), "MPOA Counters");
    h.step(10);
    EXPECT_EQ(clientField(0), "100");
    h.clickId(w, IDCANCEL);
  });
  EXPECT_EQ(dlg_->modal(), 0);
  // No pending scripts shows that the modal script actually ran.
  EXPECT_EQ(h.pendingScripts(), 0);
}

}  // namespace
