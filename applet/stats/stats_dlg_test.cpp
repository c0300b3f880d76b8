// The statistics notebook: the stack adapter by state, role and partner,
// the page set, caption and buttons, the one running page timer (started at
// the first showing, at the period of that moment), Clear, and Close
// stopping the timer before the page goes.
#include <gtest/gtest.h>

#include <QTabBar>

#include "applet/model/atm_devices.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/aal5_page.h"
#include "applet/stats/stats_globals.h"
#include "applet/stats/stats_ids.h"
#include "applet/stats/stats_testing.h"
#include "platform/kit/harness.h"
#include "platform/kit/timer.h"

namespace {

using StatsNotebook = StatsMachine;

// Each case sets adapter 4's board status, primary reading and partner. The cases expect a stack
// only for status 0: the adapter's own when the primary reading is nonzero, otherwise the
// partner's. For example {0, 0, 8, -1} gives -1 because partner 8 falls outside the per-adapter
// tables.
TEST(StatsStackAdapter, ByStateRoleAndPartner) {
  struct Case {
    std::int16_t state;
    std::int32_t primary;
    std::int16_t partner;
    int want;
  };
  const Case cases[] = {
      {0, 1, -1, 4}, {0, 1, 2, 4},    // an active primary: its own stack
      {0, 0, 3, 3},                   // an active backup: its primary partner's
      {0, 0, -1, -1}, {0, 0, 8, -1},  // no partner, or one outside the adapters
      {1, 1, 3, -1}, {2, 0, 3, -1}, {3, 1, -1, -1},
  };
  for (const Case& c : cases) {
    AtmDevices m;
    m.phy[4].boardStatus = c.state;
    m.phy[4].rlPrimaryRead = c.primary;
    m.phy[4].partner = c.partner;
    // The streamed fields name the failing case, which the loop would otherwise hide.
    EXPECT_EQ(statsStackAdapter(m, 4), c.want) << c.state << " " << c.primary << " " << c.partner;
  }
}

// A stand-in for the pages built in libraries of their own.
struct OtherPage : TimerPage {
  // Keeps the adapter number the notebook passed, so a test can see which adapter a stack page was
  // built for.
  OtherPage(zNotebookDialog* nb, int dialog, int adapter) : TimerPage(nb, dialog), adapter(adapter) {}
  // Ticks with a handler that does nothing, so the timer runs without sending any driver request;
  // startTimerWith still allows only one timer.
  void startTimer() override { startTimerWith([] { return 0; }); }
  int adapter;
};
// The pages replaced by OtherPage; the Signalling and AAL5 pages stay real.
constexpr StatsPage kOtherPages[] = {StatsLEC, StatsMPOA, StatsLES, StatsLECS, StatsCIP};

class FullNotebook : public StatsMachine {
 protected:
  void SetUp() override {
    StatsMachine::SetUp();
    for (StatsPage p : kOtherPages) setStatsPageMaker(p, makeStatsPage<OtherPage>);
  }
  void TearDown() override {
    StatsMachine::TearDown();
    // Null makers put the table's pages back, so later tests get real pages again.
    for (StatsPage p : kOtherPages) setStatsPageMaker(p, nullptr);
  }
  std::vector<std::string> tabs() const {
    std::vector<std::string> t;
    for (int i = 0; i < notebook_->tabBar()->count(); ++i) t.push_back(notebook_->tabBar()->tabText(i).toStdString());
    return t;
  }
};

TEST_F(FullNotebook, TabsWithAndWithoutTheAdvancedSettings) {
  startDriver();
  openNotebook(0);
  // The fixture leaves advancedSettingsFlag at 0, so the LES and LECS rows are skipped and those
  // pages are never built.
  EXPECT_EQ(tabs(), (std::vector<std::string>{"Signalling", "AAL5", "LEC", "MPOA", "CIP"}));
  EXPECT_EQ(notebook_->page(StatsLES), nullptr);
  delete notebook_;
  advancedSettingsFlag = 1;
  openNotebook(0);
  EXPECT_EQ(tabs(), (std::vector<std::string>{"Signalling", "AAL5", "LEC", "MPOA", "LES", "LECS", "CIP"}));
  // Exactly one page polls, whichever tab is on top.
  for (int i = 0; i < notebook_->tabBar()->count(); ++i) {
    // Selecting a tab runs onPageChange, which stops the previous page's timer and starts the
    // selected page's timer.
    notebook_->tabBar()->setCurrentIndex(i);
    // A count of 1 on every tab proves the page left behind was stopped.
    EXPECT_EQ(kit::liveTimerCount(), 1) << i;
    EXPECT_NE(notebook_->currentPage()->timer(), nullptr) << i;
  }
}

TEST_F(FullNotebook, ABackupGivesTheStackPagesItsPartnersNumber) {
  startDriver();
  advancedSettingsFlag = 1;
  // Adapter 1 becomes an active backup with partner 3, so statsStackAdapter answers 3.
  atmDevices.phy[1].rlPrimaryRead = 0;
  atmDevices.phy[1].boardStatus = 0;
  atmDevices.phy[1].partner = 3;
  openNotebook(1);
  for (StatsPage p : kOtherPages) EXPECT_EQ(static_cast<OtherPage*>(notebook_->page(p))->adapter, 3) << p;
  // AAL5 is not a stack page, so it keeps adapter 1 and shows it one higher, as "2".
  EXPECT_EQ(text(notebook_->page(StatsAAL5), IDC_AAL5_ADAPTER), "2");
  delete notebook_;
  // A nonzero status leaves no stack adapter, so every onStack row is skipped.
  atmDevices.phy[1].boardStatus = 2;  // down: the AAL5 page alone
  openNotebook(1);
  EXPECT_EQ(tabs(), (std::vector<std::string>{"AAL5"}));
}

TEST_F(StatsNotebook, AnInactiveAdapterShowsItsAal5PageAlone) {
  startDriver();
  atmDevices.phy[0].boardStatus = 1;
  DStatsDlg* nb = openNotebook(0);
  ASSERT_EQ(nb->tabBar()->count(), 1);
  EXPECT_EQ(nb->tabBar()->tabText(0), "AAL5");
  EXPECT_EQ(nb->stackAdapter(), -1);
  for (int p = 0; p < kStatsPages; ++p) {
    if (p != StatsAAL5) {
      EXPECT_EQ(nb->page(static_cast<StatsPage>(p)), nullptr);
    }
  }
  // Without a signalling page, the constructor falls back to the AAL5 page as the current one.
  EXPECT_EQ(nb->currentPage(), nb->page(StatsAAL5));
}

TEST_F(StatsNotebook, CaptionButtonsAndTheFirstTimerWithoutAClick) {
  startDriver();
  // The 80-character tail overflows kCaptionSize, so snprintf cuts the caption to 63 characters
  // plus the terminator.
  adapterTitle = "Adapter 1 - " + std::string(80, 'x');
  statRefreshPeriod = 500;
  // Built by hand instead of with openNotebook, so the timer count can be checked before any event
  // runs.
  auto* nb = new DStatsDlg(nullptr, 0);
  notebook_ = nb;
  alive_ = nb->aliveToken();
  EXPECT_EQ(kit::liveTimerCount(), 0);  // no page starts its timer when built
  h.processEvents();                    // the first selection, once shown
  EXPECT_TRUE(nb->isVisible());
  const std::string caption = kit::test::Harness::caption(nb->widget());
  EXPECT_EQ(caption.size(), 63u);
  EXPECT_EQ(caption.rfind("Statistics Adapter 1 - xxx", 0), 0u);
  for (auto [id, label] : {std::pair{zNotebookDialog::OkId, "Clear"}, {zNotebookDialog::CancelId, "Close"},
                           {zNotebookDialog::ApplyId, "Apply"}, {zNotebookDialog::HelpId, "Help"}})
    EXPECT_EQ(kit::test::Harness::find(nb->widget(), id)->property("text").toString().toStdString(), label);
  ASSERT_EQ(kit::liveTimerCount(), 1);
  TimerPage* top = nb->currentPage();
  ASSERT_NE(top->timer(), nullptr);
  EXPECT_EQ(top->timer()->period(), 500);
  // A new period reaches the page on top only with its next timer.
  statRefreshPeriod = 2000;
  // Counting the signalling-link requests shows that the running timer still ticks after the
  // period changes.
  const int asked = answered(DaiSigLnkStatus.prim, DaiSigLnkStatus.type);
  h.step(5);
  EXPECT_EQ(answered(DaiSigLnkStatus.prim, DaiSigLnkStatus.type), asked + 1);
  EXPECT_EQ(top->timer()->period(), 500);
  // Apply and Help do nothing.
  nb->pressButton(zNotebookDialog::ApplyId);
  nb->pressButton(zNotebookDialog::HelpId);
  h.processEvents();
  EXPECT_TRUE(notebookAlive());
  EXPECT_TRUE(nb->isVisible());
}

TEST_F(StatsNotebook, CloseStopsTheRunningTimerAndTheNotebookDeletesItself) {
  startDriver();
  DStatsDlg* nb = openNotebook(0);
  ASSERT_EQ(kit::liveTimerCount(), 1);
  std::weak_ptr<bool> page = nb->currentPage()->aliveToken();
  // Close runs onClose, which answers 0. The notebook is expected to be destroyed and, through
  // setDeleteOnDestroy, to delete its own object and its pages.
  h.clickId(nb->widget(), zNotebookDialog::CancelId);
  h.processEvents();
  EXPECT_FALSE(notebookAlive());
  EXPECT_TRUE(page.expired());
  EXPECT_EQ(kit::liveTimerCount(), 0);
  // The journal length before stepping: once the notebook is gone, no further request may appear.
  const std::size_t requests = driver_->journal().size();
  h.step(30);
  EXPECT_EQ(driver_->journal().size(), requests);
}

TEST_F(StatsNotebook, SeveralNotebooksEachPollWithTheirOwnPage) {
  startDriver();
  DStatsDlg* first = openNotebook(0);
  std::weak_ptr<bool> firstAlive = alive_;
  auto* second = new DStatsDlg(nullptr, 2);
  h.processEvents();
  EXPECT_EQ(kit::liveTimerCount(), 2);
  EXPECT_EQ(StatsMachine::text(second->page(StatsAAL5), IDC_AAL5_ADAPTER), "3");
  // Deleting one notebook takes only its own page timer with it.
  delete second;
  EXPECT_EQ(kit::liveTimerCount(), 1);
  EXPECT_FALSE(firstAlive.expired());
  EXPECT_NE(first->currentPage()->timer(), nullptr);
}

}  // namespace
