// DStatsDlgSignallingPG, the "Signalling" tab: the ILMI, QSAAL and
// signalling states of the stack adapter as lamps and texts, the address
// ILMI registered, and SignallingPGSigStatsTBL, the frame counts of the two
// well-known signalling VCs less their baselines.
#pragma once
#include <cstdint>
#include <memory>

#include "applet/driver/info_queries.h"
#include "applet/widgets/my_table.h"
#include "applet/stats/timer_page.h"

class myBitmapButton;
class myEdit;

namespace stats_detail {
// Built before the grid and gone after it: the view uses its model to the end.
struct GridModelHolder {
  GridModelHolder(int cols, int rows) : ownedModel(std::make_unique<zTableSmallModel>(cols, rows)) {}
  std::unique_ptr<zTableSmallModel> ownedModel;
};
}  // namespace stats_detail

// Row 1 "ILMI" is VCI 16, row 2 "Signalling" VCI 5.
class SignallingPGSigStatsTBL : private stats_detail::GridModelHolder, public myTable {
 public:
  static constexpr int kRows = 2;

  SignallingPGSigStatsTBL(zWindow* parent, int id, int adapter);
  ~SignallingPGSigStatsTBL() override;
  void refresh(int adapter, int unit, bool clear);

 private:
  std::unique_ptr<vccInfo> info_;
  std::uint32_t framesInBase_[kRows] = {};
  std::uint32_t framesOutBase_[kRows] = {};
};

class DStatsDlgSignallingPG : public TimerPage {
 public:
  static constexpr int kLamps = 3;

  DStatsDlgSignallingPG(zNotebookDialog* notebook, int resourceId, int adapter);
  ~DStatsDlgSignallingPG() override;

  void refreshState(int adapter, int unit);
  SignallingPGSigStatsTBL* grid() const { return grid_; }

 protected:
  bool canRefresh() override;
  void refreshPage(bool clear) override;

 private:
  int adapter_;
  std::unique_ptr<sigInfo> info_;
  std::uint16_t shownLamp_[kLamps] = {0xFFFF, 0xFFFF, 0xFFFF};
  myBitmapButton* lamps_[kLamps] = {};
  myEdit* stateTexts_[kLamps] = {};
  myEdit* prefix_ = nullptr;
  myEdit* esiSel_ = nullptr;
  SignallingPGSigStatsTBL* grid_ = nullptr;
};
