// DStatsDlgLESPG, the "LES" tab: one tab per LAN Emulation Server of the
// stack adapter; for the server of the selected tab its state lamp, ELAN
// name, type and MTU, the LES and BUS addresses, and the client service
// table in LESPGClientTBL with per-client packet counts less baselines.
// Usage (the notebook's page table): new DStatsDlgLESPG(notebook, 610, stackAdapter);
#pragma once
#include <cstdint>
#include <memory>

#include "applet/driver/info_queries.h"
#include "applet/model/model_lists.h"
#include "applet/widgets/my_table.h"
#include "applet/stats/les_cells.h"
#include "applet/stats/timer_page.h"

class myBitmapButton;
class myEdit;
class zGroupBox;
class zStaticText;
class zTabCtrl;

// The client service table: one row per client joined to the server, its
// control-direct and multicast-send counts less baselines kept per MAC.
class LESPGClientTBL : public myTable {
 public:
  static constexpr int kCols = 10;
  static constexpr int kInitialRows = 4;
  // Control-direct tx and rx, multicast-send tx and rx.
  enum Counter { CdTx, CdRx, MsTx, MsRx, kCounters };

  LESPGClientTBL(zWindow* parent, int id, zTableSmallModel* model, int adapter);
  ~LESPGClientTBL() override;

  // Reads the server's whole client table and shows it; 0 without the
  // information object or when the read fails.
  int refresh(int server, bool clear);
  // No rows.
  void empty();

  const MacAddressTable& baselines(Counter c) const { return base_[c]; }

 private:
  void showRow(int n, const les_client_row& row, bool clear);

  int adapter_;
  std::unique_ptr<lesInfo> info_;
  MacAddressTable base_[kCounters];
};

class DStatsDlgLESPG : public TimerPage {
 public:
  static constexpr int kServers = 16;

  DStatsDlgLESPG(zNotebookDialog* notebook, int resourceId, int adapter);
  ~DStatsDlgLESPG() override;

  int onTabSelect();
  // The lamp and the server fields; 1 while the server has data to show.
  int refreshState();

  int currentServer() const { return server_; }
  LESPGClientTBL* grid() const { return grid_.get(); }
  myBitmapButton* lamp() const { return lamp_; }
  bool noData() const { return noData_ != 0; }

 protected:
  bool canRefresh() override;
  void refreshPage(bool clear) override;

 private:
  void emptyFields();

  int adapter_;
  int server_ = 0;
  std::unique_ptr<lesInfo> info_;
  // The combined state the lamp was last derived from; -1: none yet.
  std::int64_t lastState_ = -1;
  int noData_ = 1;

  zTabCtrl* tabs_ = nullptr;
  zGroupBox* groups_[2] = {};
  zStaticText* gridLabel_ = nullptr;
  myBitmapButton* lamp_ = nullptr;
  myEdit* fields_[kLesFields] = {};
  // The model outlives the grid, which is destroyed first.
  std::unique_ptr<zTableSmallModel> model_;
  std::unique_ptr<LESPGClientTBL> grid_;
};
