// The statistics notebook's test fixture.
#include "applet/stats/stats_testing.h"

#include <QTabBar>

#include "applet/model/atm_devices.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/stats_globals.h"
#include "platform/kit/timer.h"

// Resets globals that other tests change: three adapters, no advanced pages, a one-second period
// and a fixed title for the caption.
void StatsMachine::SetUp() {
  GuiTest::SetUp();
  atmDevices.adapterCount = 3;
  advancedSettingsFlag = 0;
  statRefreshPeriod = 1000;
  adapterTitle = "Adapter 1 - 00:a0:3e:10:00:01";
}

void StatsMachine::TearDown() {
  // A notebook closed with Close has already deleted itself, so only one still alive is deleted
  // here.
  if (notebookAlive()) delete notebook_;
  h.processEvents();
  // A timer left after the notebook goes means some page was never stopped.
  EXPECT_EQ(kit::liveTimerCount(), 0);
  GuiTest::TearDown();
}

void StatsMachine::startDriver(const std::string& scenario) {
  serveDriver(scenario);
  openDevice();
  boardsOfScenario();
}

DStatsDlg* StatsMachine::openNotebook(int adapter) {
  notebook_ = new DStatsDlg(nullptr, adapter);
  alive_ = notebook_->aliveToken();
  // Lets the first showing run; that selects the first tab and starts its timer.
  h.processEvents();
  return notebook_;
}

void StatsMachine::showPage(StatsPage which) {
  const auto& pages = notebook_->pages();
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i] == notebook_->page(which)) notebook_->tabBar()->setCurrentIndex(static_cast<int>(i));
  ASSERT_EQ(notebook_->currentPage(), notebook_->page(which));
}

DStatsDlgAAL5PG* StatsMachine::openAal5(int adapter) {
  openNotebook(adapter);
  showPage(StatsAAL5);
  return static_cast<DStatsDlgAAL5PG*>(notebook_->page(StatsAAL5));
}

std::string StatsMachine::text(zForm* page, int id) {
  zControl* c = page ? page->control(id) : nullptr;
  return c ? c->text() : "<none>";
}
