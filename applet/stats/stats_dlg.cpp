// The statistics notebook: which pages an adapter gets, for which adapter
// number, in which order; the page change that hands the one running timer
// on; Clear and Close.
#include "applet/stats/stats_dlg.h"

#include <algorithm>
#include <cstdio>

#include "applet/model/atm_devices.h"
#include "applet/model/adapter_status.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/aal5_page.h"
#include "applet/stats/ip_page.h"
#include "applet/stats/lec_page.h"
#include "applet/stats/lecs_page.h"
#include "applet/stats/les_page.h"
#include "applet/stats/mpoa_page.h"
#include "applet/stats/signalling_page.h"
#include "applet/stats/stats_ids.h"
#include "platform/kit/app.h"

namespace {

struct PageRow {
  StatsPage which;
  int dialog;         // its caption is the tab text
  bool onStack;       // given the stack adapter, built only when there is one
  bool advancedOnly;  // built only with the advanced settings
  StatsPageMaker make;
};

// Tab order; every page is part of every build.
constexpr PageRow kPages[] = {
    {StatsSignalling, IDD_STATS_SIGNALLING, true, false, &makeStatsPage<DStatsDlgSignallingPG>},
    {StatsAAL5, IDD_STATS_AAL5, false, false, &makeStatsPage<DStatsDlgAAL5PG>},
    {StatsLEC, IDD_STATS_LEC, true, false, &makeStatsPage<DStatsDlgLECPG>},
    {StatsMPOA, IDD_STATS_MPOA, true, false, &makeStatsPage<DStatsDlgMPOAPG>},
    {StatsLES, IDD_STATS_LES, true, true, &makeStatsPage<DStatsDlgLESPG>},
    {StatsLECS, IDD_STATS_LECS, true, true, &makeStatsPage<DStatsDlgLECSPG>},
    {StatsCIP, IDD_STATS_CIP, true, false, &makeStatsPage<DStatsDlgIP1577PG>},
};
static_assert(std::size(kPages) == kStatsPages);

// Tests' stand-ins for the table's pages; all null in the applet.
constinit StatsPageMaker standIns[kStatsPages] = {};

constexpr std::size_t kCaptionSize = 64;

}  // namespace

void setStatsPageMaker(StatsPage which, StatsPageMaker maker) {
  if (which >= 0 && which < kStatsPages) standIns[which] = maker;
}

int statsStackAdapter(const AtmDevices& model, int adapter) {
  if (adapter < 0 || adapter >= MAX_ADAPTERS) return -1;
  const AtmPhy& phy = model.phy[adapter];
  if (phy.boardStatus != 0) return -1;
  if (runsAsPrimary(phy)) return adapter;
  // The partner indexes the per-adapter tables, so one the driver reports
  // outside them counts as none.
  return phy.partner >= 0 && phy.partner < MAX_ADAPTERS ? phy.partner : -1;
}

DStatsDlg::DStatsDlg(zWindow* owner, int adapter)
    : zNotebookDialog(owner, "Statistics", IDD_STATS_SIGNALLING),
      adapter_(static_cast<std::int16_t>(adapter)),
      stackAdapter_(static_cast<std::int16_t>(statsStackAdapter(atmDevices, adapter))) {
  kit::setCursor(kit::Cursor::Wait);
  for (const PageRow& row : kPages) {
    if (row.onStack && stackAdapter_ < 0) continue;
    if (row.advancedOnly && !advancedSettingsFlag) continue;
    StatsPageMaker make = standIns[row.which] ? standIns[row.which] : row.make;
    pages_[row.which] = make(this, row.dialog, row.onStack ? stackAdapter_ : adapter_);
  }
  current_ = previous_ = pages_[StatsSignalling] ? pages_[StatsSignalling] : pages_[StatsAAL5];
  setTabSelectHandler([this] { return onPageChange(); });
  setBackColor({192, 192, 192});
  setIcon(IDI_STATS);
  setButtonText(OkId, "Clear");
  setButtonText(CancelId, "Close");
  setButtonText(ApplyId, "Apply");
  setButtonText(HelpId, "Help");
  kit::setCursor(kit::Cursor::Arrow);
  char caption[kCaptionSize];
  std::snprintf(caption, sizeof caption, "Statistics %s", adapterTitle.data());
  setCaption(caption);
  setDeleteOnDestroy(true);
  show();
}

DStatsDlg::~DStatsDlg() = default;

int DStatsDlg::onClear() {
  if (current_) current_->clearCounters();
  return 1;
}

int DStatsDlg::onPageChange() {
  if (previous_) previous_->stopTimer();
  zDialogPage* selected = selectedPage();
  auto* const end = pages_ + kStatsPages;
  if (TimerPage** it = std::find(pages_, end, selected); selected && it != end) {
    current_ = *it;
    current_->startTimer();
  }
  previous_ = current_;
  return 0;
}
