// The Setup notebook's Signalling page (Primary adapters): UNI signalling
// on or off, the UNI revision, ILMI address registration and its options,
// and the static network prefix, read from and stored into xferBuffers.sig.
// The SVC VPI/VCI range is shown read-only; the VPI follows the Physical
// page's setupVpi.
#pragma once
#include <cstdint>
#include <string>

#include "applet/model/xfer_buffers.h"
#include "applet/setup/config_page.h"

class zCheckBox;
class zComboBoxStatic;
class zStringEdit;
class zToolTipCtrl;
class zUnsignedIntEdit;

class DConfigDlgSignalPG : public DConfigPage {
 public:
  DConfigDlgSignalPG(zNotebookDialog* notebook, int resourceId);

  void store() override;
  void followSetupVpi() override;
  void updateEnables();

 private:
  void load();
  // The record as the controls give it (the Part's store, into x).
  void derive(SigXferBuffer& x);

  // The page variables, one per field of the signalling record.
  std::int16_t enabled_ = 0;
  int uniRevIndex_ = 0;
  std::uint32_t vpi_ = 0;
  std::uint32_t lowestVci_ = 0, highestVci_ = 0;
  std::int16_t autoConfig_ = 0, addressReg_ = 0, portDetect_ = 0, nonStdPrefix_ = 0;
  std::string prefixText_;

  zCheckBox* enabledBox_ = nullptr;
  zComboBoxStatic* uniList_ = nullptr;
  zUnsignedIntEdit* vpiEdit_ = nullptr;
  zUnsignedIntEdit* lowestEdit_ = nullptr;
  zUnsignedIntEdit* highestEdit_ = nullptr;
  zCheckBox* addressRegBox_ = nullptr;
  zStringEdit* prefixEdit_ = nullptr;
  zCheckBox* autoConfigBox_ = nullptr;
  zCheckBox* portDetectBox_ = nullptr;
  zCheckBox* nonStdPrefixBox_ = nullptr;
  zToolTipCtrl* tips_ = nullptr;
  SigXferBuffer untouched_;  // what the controls gave as loaded
};
