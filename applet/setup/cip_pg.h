// The Setup notebook's classical-IP page ("CIP", Primary adapters only):
// the client's enable and PVC-only flags, its address and mask, the SVC
// rate, its ATMARP server, and its routed PVCs. The scalar settings reach
// xferBuffers.ip1577 only through store(); PVC changes go to the driver
// on the notebook's handle at once and into the working copy's list at once.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "applet/model/xfer_buffers.h"
#include "applet/setup/config_page.h"
#include "applet/base/cell_rate.h"

class I1577PGPvcTBL;
class ip1577Request;
class zBitmapButton;
class zCheckBox;
class zEditBase;
class zPushButton;
class zStringEdit;
class zTabCtrl;
class zToolTipCtrl;
class zUnsignedIntEdit;

class DConfigDlgI1577PG : public DConfigPage {
 public:
  DConfigDlgI1577PG(zNotebookDialog* notebook, int resourceId);
  ~DConfigDlgI1577PG() override;

  void store() override;
  void followSetupVpi() override { fill(); }
  bool storable(bool tell) override;
  int onFocusChange(const zFocusEvt&) override { return 0; }

  void updateEnables();
  void fill();  // the PVC grid from the working copy's list

  // Handlers.
  void onArpServerEnableClick();
  void onLineRate();
  void onRateUpdate();
  void onRateLeave();
  void onUnitClick(bool advance);
  void onIpChange();
  // The address check, on any of the page's IP edits.
  void checkIp(zEditBase& edit);
  void onMoreClients();
  void onMoreArpServers();
  void onPvcSelect();
  void onAddPvc();
  void onModifyPvc();
  void onDeletePvc();
  void onTabChange() {}

  // What tests and sister pages look at.
  int selectedRow() const { return selectedRow_; }
  const cellRate& rate() const { return rate_; }
  int displayUnit() const { return unit_; }
  bool hasRequest() const { return request_ != nullptr; }
  I1577PGPvcTBL* grid() const { return grid_; }

 private:
  void load();
  // The record as the controls give it (the Part's store, into x).
  void derive(IP1577XferBuffer& x);
  void buildControls();
  // The ATMARP server's labels, edits and "More...".
  void enableArpServerItems(bool on);
  // Asks whether to change only the stored list; true for OK.
  bool staticOnly(const char* what);
  void refocus();

  // Bound variables.
  std::string clientIpText_, maskText_, arpIpText_, prefixText_, esiText_;
  std::uint32_t shown_ = 0;
  std::int32_t enable_ = 0, pvcOnly_ = 0, arpServerEnable_ = 0;

  int selectedRow_ = 0;  // from 1; 0 none
  std::unique_ptr<ip1577Request> request_;
  int unit_ = RATE_CELLS;  // display unit
  cellRate rate_{352768, 352768, RATE_CELLS, 2, 0};

  zToolTipCtrl* tips_ = nullptr;
  zTabCtrl* tabs_ = nullptr;
  zCheckBox* enableBox_ = nullptr;
  zCheckBox* pvcOnlyBox_ = nullptr;
  zCheckBox* arpEnableBox_ = nullptr;
  zEditBase* clientIpEdit_ = nullptr;
  zEditBase* maskEdit_ = nullptr;
  zPushButton* moreClients_ = nullptr;
  zBitmapButton* lineRateButton_ = nullptr;
  zUnsignedIntEdit* rateEdit_ = nullptr;
  zPushButton* unitButton_ = nullptr;
  zStringEdit* arpIpEdit_ = nullptr;
  zStringEdit* prefixEdit_ = nullptr;
  zStringEdit* esiEdit_ = nullptr;
  I1577PGPvcTBL* grid_ = nullptr;
  IP1577XferBuffer untouched_;  // what the controls gave as loaded
};
