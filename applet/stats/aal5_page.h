// DStatsDlgAAL5PG, the "AAL5" tab: the adapter's role, state and number
// from the model, the physical medium with its alarm lamps from the framer,
// and the AAL5 and ATM-layer counters less their baselines. It always shows
// the adapter the notebook was opened for.
#pragma once
#include <cstdint>
#include <memory>

#include "applet/driver/info_queries.h"
#include "applet/stats/timer_page.h"

class myBitmapButton;
class myEdit;
class zEditBase;
class zGroupBox;
class zStaticText;

class DStatsDlgAAL5PG : public TimerPage {
 public:
  static constexpr int kLamps = 6;
  static constexpr int kCounters = 10;

  DStatsDlgAAL5PG(zNotebookDialog* notebook, int resourceId, int adapter);
  ~DStatsDlgAAL5PG() override;

  void refresh(int adapter, int unit, bool clear);

  bool framerPolling() const { return framerPolling_; }
  bool mediumKnown() const { return mediumKnown_; }

 protected:
  bool canRefresh() override;
  void refreshPage(bool clear) override;

 private:
  void refreshFramer();
  void chooseMedium(std::uint32_t phyType);
  void setAlarmLamps(const suni_stats& s);
  void refreshCounters(bool clear);

  int adapter_;
  std::unique_ptr<aalInfo> info_;
  bool framerPolling_ = true;
  bool mediumKnown_ = false;
  unsigned shownAdapter_ = 99;  // bound to the adapter number field
  std::int64_t lampSource_[kLamps] = {-1, -1, -1, -1, -1, -1};
  std::uint32_t baseline_[kCounters] = {};

  myEdit* role_ = nullptr;
  zStaticText* adapterLabel_ = nullptr;
  zEditBase* adapterNumber_ = nullptr;
  myEdit* state_ = nullptr;
  zGroupBox* groups_[3] = {};
  zGroupBox* medium_ = nullptr;
  zStaticText* alarmLabels_[kLamps] = {};
  myBitmapButton* lamps_[kLamps] = {};
  myEdit* counters_[kCounters] = {};
};
