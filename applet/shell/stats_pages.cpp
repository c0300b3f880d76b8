// Puts every statistics page built outside the notebook's own library into
// its page table; the notebook then builds them in tab order.
#include "applet/shell/stats_pages.h"

#include "applet/stats/ip_page.h"
#include "applet/stats/stats_dlg.h"

void registerStatsPages() {
  setStatsPageMaker(StatsCIP, makeStatsPage<DStatsDlgIP1577PG>);
}
