// DStatsDlgLECSPG, the "LECS" tab: the LAN Emulation Configuration Server
// of the stack adapter, with its state and registration lamps, its ATM
// address, the default ELAN type and MTUs it hands out, and its request
// and connection counters less the baselines that Clear sets.
// Usage (the notebook's page table): new DStatsDlgLECSPG(notebook, 611, stackAdapter);
#pragma once
#include <cstdint>
#include <memory>

#include "applet/driver/info_queries.h"
#include "applet/stats/lecs_cells.h"
#include "applet/stats/timer_page.h"

class myBitmapButton;
class myEdit;
class zGroupBox;
class zToolTipCtrl;

class DStatsDlgLECSPG : public TimerPage {
 public:
  DStatsDlgLECSPG(zNotebookDialog* notebook, int resourceId, int adapter);
  ~DStatsDlgLECSPG() override;

  // Lamps and fields; 1 while the server has data to show.
  int refresh(bool clear);

  myBitmapButton* stateLamp() const { return stateLamp_; }
  myBitmapButton* registrationLamp() const { return regLamp_; }
  zToolTipCtrl* tips() const { return tips_; }

 protected:
  bool canRefresh() override;
  void refreshPage(bool clear) override;

 private:
  void showRegistration(int look);
  void emptyFields();

  int adapter_;
  std::unique_ptr<lecsInfo> info_;
  // The state the state lamp was last derived from; -1: none yet.
  std::int64_t lastState_ = -1;
  // What the registration lamp last showed: -1 nothing yet, 0 grey, 1 unlit, 2 lit.
  int lastRegistration_ = -1;
  std::uint32_t baseline_[kLecsCounters] = {};

  zGroupBox* group_ = nullptr;
  zToolTipCtrl* tips_ = nullptr;
  myBitmapButton* stateLamp_ = nullptr;
  myBitmapButton* regLamp_ = nullptr;
  myEdit* texts_[kLecsTexts] = {};
  myEdit* counters_[kLecsCounters] = {};
  myEdit* open_ = nullptr;
};
