// DStatsDlgIP1577PG, the "CIP" tab: the classical-IP client of the stack
// adapter, with its state lamp, received, transmitted and dropped packet
// totals less their baselines, and the connection (ATMARP) table with
// per-connection packet counts in IP1577PGConnectionTBL.
// Usage (the notebook's page table): new DStatsDlgIP1577PG(notebook, 612, stackAdapter);
#pragma once
#include <cstdint>
#include <memory>

#include "applet/driver/info_queries.h"
#include "applet/widgets/my_table.h"
#include "applet/stats/ip_cells.h"
#include "applet/stats/timer_page.h"
#include "platform/rw/tvhdict.h"

class myBitmapButton;
class myEdit;
class zGroupBox;
class zStaticText;
class zTabCtrl;

// The connection table: one row per ATMARP entry, its transmitted and
// received packets less a baseline kept per VCI.
class IP1577PGConnectionTBL : public myTable {
 public:
  static constexpr int kCols = 7;
  static constexpr int kInitialRows = 10;
  using Baselines = RWTValHashDictionary<std::int16_t, std::int32_t>;

  IP1577PGConnectionTBL(zWindow* parent, int id, zTableSmallModel* model, int adapter);
  ~IP1577PGConnectionTBL() override;

  // Reads the whole table and shows it; 0 without the information object
  // or when the read fails.
  int refresh(bool clear);
  // No rows.
  void empty();

  const Baselines& txBaselines() const { return txBase_; }
  const Baselines& rxBaselines() const { return rxBase_; }

 private:
  void showRow(int n, const ip_arp_row& row, bool clear);

  int adapter_;
  std::unique_ptr<ip1577Info> info_;
  Baselines txBase_;
  Baselines rxBase_;
};

class DStatsDlgIP1577PG : public TimerPage {
 public:
  DStatsDlgIP1577PG(zNotebookDialog* notebook, int resourceId, int adapter);
  ~DStatsDlgIP1577PG() override;

  // The lamp and the totals; 1 while the client has data to show.
  int refreshState(int unit, bool clear);

  IP1577PGConnectionTBL* grid() const { return grid_.get(); }
  myBitmapButton* lamp() const { return lamp_; }
  bool noData() const { return noData_ != 0; }

 protected:
  bool canRefresh() override;
  void refreshPage(bool clear) override;

 private:
  void showLook(const IpLampLook& look);
  void emptyTotals();

  int adapter_;
  std::unique_ptr<ip1577Info> info_;
  // What the lamp was last derived from: the state (-1: none yet) and, for
  // state 1, whether the server answered.
  std::int64_t lastState_ = -1;
  bool lastServerUp_ = false;
  int noData_ = 1;
  std::uint32_t baseline_[kIpTotals] = {};

  zTabCtrl* tabs_ = nullptr;
  zGroupBox* groups_[3] = {};
  zStaticText* gridLabel_ = nullptr;
  myBitmapButton* lamp_ = nullptr;
  myEdit* totals_[kIpTotals] = {};
  // The model outlives the grid, which is destroyed first.
  std::unique_ptr<zTableSmallModel> model_;
  std::unique_ptr<IP1577PGConnectionTBL> grid_;
};
