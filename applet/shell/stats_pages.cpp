// Puts every statistics page built outside the notebook's own library into
// its page table; the notebook then builds them in tab order.
#include "applet/shell/stats_pages.h"

#include "applet/stats/ip_page.h"
#include "applet/stats/lec_page.h"
#include "applet/stats/lecs_page.h"
#include "applet/stats/les_page.h"
#include "applet/stats/mpoa_page.h"
#include "applet/stats/stats_dlg.h"

void registerStatsPages() {
  setStatsPageMaker(StatsLEC, makeStatsPage<DStatsDlgLECPG>);
  setStatsPageMaker(StatsMPOA, makeStatsPage<DStatsDlgMPOAPG>);
  setStatsPageMaker(StatsLES, makeStatsPage<DStatsDlgLESPG>);
  setStatsPageMaker(StatsLECS, makeStatsPage<DStatsDlgLECSPG>);
  setStatsPageMaker(StatsCIP, makeStatsPage<DStatsDlgIP1577PG>);
}
