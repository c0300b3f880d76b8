// DLecPvcDLG: the modal dialog in which the LEC page edits one bridged PVC
// of a LAN Emulation Client (Add, Modify) or the client's default SVC
// traffic. It loads from lecPvcEditRecord when built and writes back into
// it only on OK; the board's limits come from the working transfer copy.
// Usage: DLecPvcDLG dlg(page, DLecPvcDLG::ADD_PVC, pvcOnly, v2);
//        if (dlg.modal() == 1) { ... read lecPvcEditRecord ... }
#pragma once
#include <cstdint>
#include <string>

#include "applet/base/cell_rate.h"
#include "platform/kit/form.h"

class zBitmapButton;
class zCheckBox;
class zComboBoxStatic;
class zEditBase;
class zPushButton;
class zRadioController;
class zToolTipCtrl;
class zStringEdit;
class zUnsignedIntEdit;

class DLecPvcDLG : public zFormDialog {
 public:
  enum Mode { SVC_DEFAULTS = 1, ADD_PVC = 2, MODIFY_PVC = 3 };
  static constexpr int kResource = 592;

  DLecPvcDLG(zWindow* parent, int mode, int pvcOnly, int v2);
  ~DLecPvcDLG() override;

  int accepted() const { return accepted_; }
  int mode() const { return mode_; }
  const cellRate& pcr() const { return rates_[PCR]; }
  const cellRate& mcr() const { return rates_[MCR]; }
  const cellRate& icr() const { return rates_[ICR]; }

  void load();
  void store();
  void onUseDefaults();
  void onOk();

 private:
  enum Rate { PCR = 0, MCR = 1, ICR = 2 };
  void buildControls();
  void fillLists();
  void hideForMode();
  void bindHandlers();
  void applyAbrRule();
  void onLineRate();
  void onUnitClick(Rate r);
  void showRate(Rate r);          // the rate's shown value into its edit, with no check
  void onPcrLeave();
  void onMcrLeave();
  void onAdtfLeave();
  void checkRate(Rate r, bool leaving);
  cellRate minimumOf1454() const;

  int mode_;
  int notV2_;
  int pvcOnly_;
  int accepted_ = 0;

  // Bound variables.
  std::string macText_;
  unsigned vci_ = 0;
  unsigned shown_[3] = {};
  int serviceIndex_ = 1;
  int encapButton_ = 297;
  int broadcast_ = 0;
  int default_ = 0;
  unsigned tbe_ = 0, frtt_ = 0;
  std::string adtfText_;
  int nrm_ = 0, trm_ = 0, cdf_ = 0, rif_ = 0, rdf_ = 0;
  cellRate rates_[3];

  // Controls (owned by the window tree).
  zStringEdit* macEdit_ = nullptr;
  zEditBase* macShown_ = nullptr;
  zUnsignedIntEdit* vciEdit_ = nullptr;
  zBitmapButton* lineRateButton_ = nullptr;
  zUnsignedIntEdit* rateEdits_[3] = {};
  zPushButton* unitButtons_[3] = {};
  zComboBoxStatic* service_ = nullptr;
  zRadioController* encap_ = nullptr;
  zCheckBox* broadcastBox_ = nullptr;
  zCheckBox* defaultBox_ = nullptr;
  zUnsignedIntEdit* tbeEdit_ = nullptr;
  zUnsignedIntEdit* frttEdit_ = nullptr;
  zStringEdit* adtfEdit_ = nullptr;
  zComboBoxStatic* abrLists_[5] = {};
  zToolTipCtrl* tips_ = nullptr;
};
