// DIpPvcDLG: the modal "PVC Settings" dialog in which the classical-IP page
// adds or changes one routed PVC: remote IP address, VCI, service, peak
// cell rate with its display unit and encapsulation. It loads from
// ipPvcEditRecord when built and writes back into it only on OK.
// Usage: DIpPvcDLG dlg(page); if (dlg.modal() == 1) { ... ipPvcEditRecord ... }
#pragma once
#include <memory>
#include <string>

#include "applet/base/cell_rate.h"
#include "platform/kit/form.h"

class zBitmapButton;
class zComboBoxStatic;
class zPushButton;
class zRadioController;
class zToolTipCtrl;
class zStringEdit;
class zUnsignedIntEdit;

class DIpPvcDLG : public zFormDialog {
 public:
  static constexpr int kResource = 591;

  explicit DIpPvcDLG(zWindow* parent, int resourceId = kResource);
  ~DIpPvcDLG() override;

  const cellRate& rate() const { return rate_; }
  int unit() const { return unit_; }

  void load();
  void store();
  void onIpChange();
  void onVciUpdate();
  void onServiceChange();
  void onLineRate();
  void onRateUpdate();
  void onRateLeave();
  void onUnitClick(bool advance);
  void onOk();
  void onCancel();

 private:
  void buildControls();

  // Bound variables.
  std::string ipText_;
  unsigned vci_ = 0;
  unsigned shown_ = 0;
  int encapButton_ = 297;
  int serviceIndex_ = 1;
  int unit_ = RATE_CELLS;
  cellRate rate_{352768, 352768, RATE_CELLS, 2, 0};
  bool shownYet_ = false;  // the VCI check waits until construction has filled the fields

  zStringEdit* ipEdit_ = nullptr;
  zUnsignedIntEdit* vciEdit_ = nullptr;
  zUnsignedIntEdit* rateEdit_ = nullptr;
  zComboBoxStatic* service_ = nullptr;
  zBitmapButton* lineRateButton_ = nullptr;
  zPushButton* unitButton_ = nullptr;
  zRadioController* encap_ = nullptr;
  zToolTipCtrl* tips_ = nullptr;
};
