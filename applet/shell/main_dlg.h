// DMainDlg, the applet's main window: opens the driver for its lifetime,
// loads the adapter model from the configuration file, the registry and the
// driver, shows the adapter grid, polls the redundant-link states on a
// timer (twice as slowly while inactive), switches a redundant pair, and
// starts Setup, the statistics and the global settings.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "applet/config/driver_pdf_edit.h"
#include "applet/config/reg_edit.h"
#include "applet/driver/apply_step.h"
#include "applet/driver/info_queries.h"
#include "applet/shell/adapter_info_tbl.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/controls.h"
#include "platform/kit/form.h"
#include "platform/kit/timer.h"
#include "platform/kit/tooltip.h"

class myEdit;

class DMainDlg : public zFormDialog {
 public:
  explicit DMainDlg(zWindow* owner = nullptr);
  ~DMainDlg() override;

  int onActivate(const zActivateEvt& e) override;

  // Handlers bound to the grid, the buttons and the poll timer.
  int onAdapterSelect();
  int onSetup();
  int onStats();
  int onDeactivate();
  int onGlobal();
  int onClose();
  int onBanner() { return 0; }
  int onTimer();

  void loadAdapters();
  void buildAdapterTitle();
  void updateSwitchButton();
  void snapshotAdapter(int n);
  void pollBoardStatus();

  // Set by the apply step when a change needs a reboot; read by Close.
  std::uint8_t rebootNeeded = 0;

  MainDlgAdapterInfoTBL* grid() const { return grid_; }
  zBitmapButton* button(int id) const;
  zStatusLineEZ* statusLine() const { return status_; }
  const zTimer* pollTimer() const { return timer_.get(); }
  DriverRegEdit& regEdit() { return *regEdit_; }
  DriverPdfEdit& pdfEdit() { return *pdfEdit_; }
  const std::string& driverVersion() const { return versionText_; }

  // The poll timer, with its log lines.
  void startPollTimer(long periodMs);
  void stopPollTimer();

 private:
  zToolTipCtrl* tips_ = nullptr;
  zStaticText* frame_ = nullptr;
  zStaticText* label_ = nullptr;
  zStaticText* versionLabel_ = nullptr;
  std::unique_ptr<zTableSmallModel> model_;
  MainDlgAdapterInfoTBL* grid_ = nullptr;
  myEdit* version_ = nullptr;
  zGroupBox* actions_ = nullptr;
  zBitmapButton* buttons_[6] = {};
  std::unique_ptr<zTimer> timer_;
  zStatusLineEZ* status_ = nullptr;
  std::string versionText_;
  std::unique_ptr<DriverRegEdit> regEdit_;
  std::unique_ptr<DriverPdfEdit> pdfEdit_;
  std::unique_ptr<aalInfo> boardQuery_;
  std::unique_ptr<vccInfo> vcQuery_;
  // Per adapter, what the driver did not take at its last OK and the
  // snapshot it was sent against: the next Setup compares with that, so its
  // OK sends those changes again.
  NotTaken refused_[MAX_ADAPTERS];
  std::unique_ptr<XferBuffers> refusedFrom_[MAX_ADAPTERS];
  // Per adapter, what its files hold as of its first Setup or its last
  // save that succeeded: an OK saves whenever the notebook differs from it,
  // so a value set back, or a save that failed, is saved at the next OK.
  std::unique_ptr<XferBuffers> saved_[MAX_ADAPTERS];
  bool differsFromSaved(int a) const;
};
