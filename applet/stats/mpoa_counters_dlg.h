// DMPOACountersDlg, the modal "MPOA Counters" dialog of the MPOA page: the
// MPOA client's ten global counters and, for the client its tab chooses,
// that client's ten MPOA counters, as the driver has them (no baseline),
// refreshed on the statistics period.
// Usage: DMPOACountersDlg dlg(page, IDD_MPOA_COUNTERS, adapter, client); dlg.modal();
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "applet/driver/info_queries.h"
#include "applet/stats/mpoa_timer_dialog.h"

class myEdit;
class zGroupBox;
class zPushButton;
class zTabCtrl;

class DMPOACountersDlg : public TimerDialog {
 public:
  static constexpr int kCounters = 10;
  // refresh's answer when the client's counters were asked for.
  static constexpr int kClientAsked = 2;

  DMPOACountersDlg(zWindow* owner, int resourceId, int adapter, int client);
  ~DMPOACountersDlg() override;

  void startTimer() override;
  void refreshNow() override;
  int onTimer();
  int onTabSelect();
  int refresh(int adapter, int client);

  std::int16_t adapter() const { return adapter_; }
  std::int16_t client() const { return client_; }
  zTabCtrl* tabs() const { return tabs_; }

 private:
  int clientCount() const;

  std::int16_t adapter_;
  std::int16_t client_;
  std::unique_ptr<lecInfo> lec_;
  std::unique_ptr<mpcInfo> mpc_;
  std::string texts_[2 * kCounters];  // bound to the global, then the client fields
  zGroupBox* group_ = nullptr;
  myEdit* global_[kCounters] = {};
  zTabCtrl* tabs_ = nullptr;
  myEdit* lecFields_[kCounters] = {};
  zPushButton* ok_ = nullptr;
  zPushButton* close_ = nullptr;
};
