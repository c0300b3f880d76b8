// The Setup notebook's LEC page (Primary adapters): one tab per LAN
// Emulation Client of the adapter, each showing that client's record of
// xferBuffers: switches, ELAN name, type and MTU, layer-3 MTU, LECS or LES
// address, default SVC traffic, and its bridged PVCs, whose changes go to
// the driver at once (lec_pg_pvcs.cpp).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "applet/model/xfer_buffers.h"
#include "applet/setup/config_page.h"

class LECPGPvcTBL;
class lecRequest;
class zBitmapButton;
class zCheckBox;
class zComboBoxStatic;
class zEditBase;
class zRadioController;
class zStringEdit;
class zTabCtrl;
class zToolTipCtrl;
class zUnsignedIntEdit;
struct AtmBridgedPvc;

class DConfigDlgLECPG : public DConfigPage {
 public:
  DConfigDlgLECPG(zNotebookDialog* notebook, int resourceId);
  ~DConfigDlgLECPG() override;

  // The notebook's OK: stores the client whose tab is current.
  void store() override;
  void followSetupVpi() override;
  bool storable(bool tell) override;
  int onFocusChange(const zFocusEvt&) override;

  void load(int client);
  void show(int client);
  void store(int client);
  // The client's record as the controls give it (the Part's store, into x).
  void derive(LECXferBuffer& x);
  void updateEnables();

  void onTabChange();
  void onPvcOnlyClick();
  void onMpoaClick();
  void onV2CapableClick();
  void onElanTypeChange();
  void onSvcDefaults();
  void onAddressChoice();

  // The PVC table (lec_pg_pvcs.cpp).
  void onPvcSelect();
  void onAddPvc();
  void onModifyPvc();
  void onDeletePvc();

  int currentClient() const { return currentClient_; }
  int selectedRow() const { return selectedRow_; }
  lecRequest* request() const { return request_.get(); }
  LECPGPvcTBL* pvcTable() const { return pvcTable_; }

 private:
  void showAddress(zStringEdit* edit, const std::string& digits);
  // The client's default PVC becomes a plain one in the list and, with a
  // request object, in the driver; one the driver keeps as its default stays
  // the default unless the user changes the list alone; false then.
  bool demoteDefaultInList();
  // BRDG_PVCDEL then BRDG_PVCADD of one PVC: 0, or the DEL's resp_status,
  // or the ADD's result. A refused ADD puts the default back; lost is set
  // when that was refused too, so the PVC runs nowhere.
  int demotionPair(const AtmBridgedPvc& pvc, bool& lost);
  int deleteResult(const AtmBridgedPvc& pvc);
  // The PVC as it ran before its delete, sent again; true when the driver took it.
  bool restorePvc(const AtmBridgedPvc& pvc);
  // PVC k leaves the client's list, the default index following it.
  void removePvc(int k);
  // PVC k runs nowhere: it leaves the list, and the user is told.
  void dropNotRestored(int k);
  int askStaticOnly(const char* verb);
  void endPvcDialog();

  std::unique_ptr<lecRequest> request_;
  std::int16_t currentClient_ = 0;
  std::int16_t newClient_ = 0;
  std::int16_t selectedRow_ = 0;
  std::int32_t rememberedV2_ = 0;
  int shownChoice_ = 0;  // the radio button the address edits show
  LECXferBuffer untouched_;  // what the controls gave as the current client was shown

  // The page variables the controls load from and store into.
  std::int16_t enabled_ = 0, pvcOnly_ = 0, mpoa_ = 0, v2_ = 0, enhanced_ = 0;
  std::string macText_, elanName_, prefixText_, esiText_;
  std::uint32_t l3Mtu_ = 0;
  int elanTypeIndex_ = 0, mtuIndex_ = 0;
  int addressChoice_ = 0;

  zTabCtrl* tabs_ = nullptr;
  zCheckBox* enableBox_ = nullptr;
  zCheckBox* pvcOnlyBox_ = nullptr;
  zEditBase* macEdit_ = nullptr;
  zCheckBox* mpoaBox_ = nullptr;
  zCheckBox* v2Box_ = nullptr;
  zCheckBox* enhancedBox_ = nullptr;
  zEditBase* elanNameEdit_ = nullptr;
  zComboBoxStatic* elanTypeList_ = nullptr;
  zComboBoxStatic* mtuList_ = nullptr;
  zUnsignedIntEdit* l3MtuEdit_ = nullptr;
  zRadioController* addressRadio_ = nullptr;
  zStringEdit* prefixEdit_ = nullptr;
  zStringEdit* esiEdit_ = nullptr;
  LECPGPvcTBL* pvcTable_ = nullptr;
  zToolTipCtrl* tips_ = nullptr;
};
