// DStatsDlgLECPG, the "LEC" tab of the statistics notebook: one tab per
// LAN Emulation Client of the stack adapter and, for the selected client,
// its state lamp, its ELAN identity and address, and the grids of its LES
// and BUS connections and of its LE-ARP table.
// Usage (the notebook's page table): new DStatsDlgLECPG(notebook, 608, stackAdapter);
#pragma once
#include <cstdint>
#include <memory>

#include "applet/driver/info_queries.h"
#include "applet/stats/timer_page.h"

class LECPGLECTBL;
class LECPGLES_BUSTBL;
class myBitmapButton;
class myEdit;
class myToolTipCtrl;
class zGroupBox;
class zTabCtrl;

class DStatsDlgLECPG : public TimerPage {
 public:
  // The identity fields, in the order the state part fills them.
  static constexpr int kFields = 7;

  DStatsDlgLECPG(zNotebookDialog* notebook, int resourceId, int adapter);
  ~DStatsDlgLECPG() override;

  int onTabSelect();

  int adapter() const { return adapter_; }
  int currentClient() const { return client_; }
  int mode() const { return mode_; }
  LECPGLES_BUSTBL* controlGrid() const { return controlGrid_; }
  LECPGLECTBL* leArpGrid() const { return leArpGrid_; }
  myToolTipCtrl* tips() const { return tips_; }

 protected:
  bool canRefresh() override;
  void refreshPage(bool clear) override;

 private:
  void tick(bool clear);
  int refreshState();
  void showIdentity(const std::uint8_t* stats);
  void emptyFields();

  int adapter_;
  int client_ = 0;
  int mode_ = 0;
  std::int64_t lastState_ = -1;  // a 32-bit state; -1 until the first reply
  std::unique_ptr<lecInfo> info_;

  myToolTipCtrl* tips_ = nullptr;
  zTabCtrl* tabs_ = nullptr;
  zGroupBox* group_ = nullptr;
  myBitmapButton* led_ = nullptr;
  myEdit* fields_[kFields] = {};
  LECPGLES_BUSTBL* controlGrid_ = nullptr;
  LECPGLECTBL* leArpGrid_ = nullptr;
};
