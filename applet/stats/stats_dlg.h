// DStatsDlg, the modeless "Statistics" notebook of one adapter: one
// TimerPage per statistics family, built by the page table, of which only
// the page on top polls; Clear resets that page's baselines, Close closes,
// and the window deletes its own object when it is destroyed.
// Usage (the main dialog's Stats button): new DStatsDlg(this, currentAdapter);
#pragma once
#include <cstdint>

#include "applet/stats/timer_page.h"
#include "platform/kit/notebook.h"

struct AtmDevices;

// The pages in tab order.
enum StatsPage { StatsSignalling, StatsAAL5, StatsLEC, StatsMPOA, StatsLES, StatsLECS, StatsCIP, kStatsPages };

class DStatsDlg;

// Builds one page of a notebook on its dialog for the adapter number given.
using StatsPageMaker = TimerPage* (*)(DStatsDlg* notebook, int dialog, int adapter);
template <class Page>
TimerPage* makeStatsPage(DStatsDlg* notebook, int dialog, int adapter) {
  return new Page(notebook, dialog, adapter);  // the notebook's window tree owns it
}
// Tests only: notebooks built afterwards get this maker's page in place of
// the table's (a null maker gives the table's page back).
// Usage: setStatsPageMaker(StatsLEC, makeStatsPage<FakePage>);
void setStatsPageMaker(StatsPage which, StatsPageMaker maker);

// The adapter whose signalling, LAN emulation, MPOA and classical-IP stack
// the pages show: the adapter itself when it is an active primary, its
// partner when it is an active backup, else -1.
int statsStackAdapter(const AtmDevices& model, int adapter);

class DStatsDlg : public zNotebookDialog {
 public:
  DStatsDlg(zWindow* owner, int adapter);
  ~DStatsDlg() override;

  int onActivate(const zActivateEvt&) override { return 0; }
  int onOk() override { return onClear(); }
  int onCancel() override { return onClose(); }
  int onClear();
  int onClose() { return 0; }
  int onPageChange();

  std::int16_t adapter() const { return adapter_; }
  std::int16_t stackAdapter() const { return stackAdapter_; }
  TimerPage* page(StatsPage which) const { return pages_[which]; }
  TimerPage* currentPage() const { return current_; }
  TimerPage* previousPage() const { return previous_; }

 private:
  std::int16_t adapter_;
  std::int16_t stackAdapter_;
  TimerPage* pages_[kStatsPages] = {};
  TimerPage* current_ = nullptr;
  TimerPage* previous_ = nullptr;
};
