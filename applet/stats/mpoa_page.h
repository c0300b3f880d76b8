// DStatsDlgMPOAPG, the "MPOA" tab of the statistics notebook: for the LAN
// Emulation Client its tab chooses, the MPOA client's MPS, ingress-cache,
// egress-cache and VCC grids, cross-linked by ATM address so that selecting
// a row paints the rows of the same address in all four; its Counters
// button runs the MPOA counters dialog. It shows data only while the
// client runs MPOA.
// Usage (the notebook's page table): new DStatsDlgMPOAPG(notebook, IDD_MPOA_PAGE, stackAdapter);
#pragma once
#include <cstdint>
#include <memory>

#include "applet/driver/info_queries.h"
#include "applet/stats/mpoa_addr_list.h"
#include "applet/stats/timer_page.h"

class MpoaGrid;
class zPushButton;
class zStaticText;
class zTabCtrl;

// The selection rules' flag: off while the page parks a grid's current
// cell on its first row, so that move paints nothing. On at load.
extern bool mpoaSelectArmed;
// The page height and the MPS, ingress and egress row counts at the last
// layout; all pages share it.
extern std::int32_t mpoaLayoutMemo[4];

class DStatsDlgMPOAPG : public TimerPage {
 public:
  // The grids in page order, MPS first.
  static constexpr int kGrids = 4;
  // lecMode's answers.
  enum LecMode { NoClient = 0, NoMpoa = 1, RunsMpoa = 2 };

  DStatsDlgMPOAPG(zNotebookDialog* notebook, int resourceId, int adapter);
  ~DStatsDlgMPOAPG() override;

  int lecMode(int adapter, int client);
  int onTabSelect();
  int onCounters();
  int onMpsSelect();
  int onIngressSelect();
  int onEgressSelect();
  int onVccSelect();
  void layoutTables();

  std::int16_t adapter() const { return adapter_; }
  std::int16_t client() const { return client_; }
  MpoaGrid* grid(int index) const { return grids_[index]; }
  const AtmAddrList& addrList() const { return list_; }
  zTabCtrl* tabs() const { return tabs_; }
  zPushButton* countersButton() const { return counters_; }
  zStaticText* title(int index) const { return titles_[index]; }

 protected:
  bool canRefresh() override;
  void refreshPage(bool clear) override;
  void refreshUnready(bool clear) override;

 private:
  void highlightRelated(MpoaGrid* grid, int kind);
  void removeHighlight(MpoaGrid* grid);
  void removeAllHighlights();
  void paintRow(MpoaGrid* grid, int row);
  void emptyGrids();
  void refreshGrids(bool clear);
  void enableControls(bool on);
  // Grid heights from the page height and the row counts, then placement.
  void applyLayout();
  // The height at which a grid shows its title row and `rows` whole rows
  // beside its frame and horizontal scroll bar.
  int gridHeightFor(int grid, int rows) const;
  // Below the tab strip and the button, where the first title goes.
  int layoutTop() const;

  std::int16_t adapter_;
  std::int16_t client_ = 0;
  std::unique_ptr<lecInfo> lec_;
  std::unique_ptr<mpcInfo> mpc_;
  AtmAddrList list_;
  zTabCtrl* tabs_ = nullptr;
  zPushButton* counters_ = nullptr;
  zStaticText* titles_[kGrids] = {};
  MpoaGrid* grids_[kGrids] = {};
  int rightMargin_ = 0;  // from the template: the grids follow the page's width
  int laidWidth_ = 0;
};
