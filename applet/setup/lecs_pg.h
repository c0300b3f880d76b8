// The Setup notebook's LECS page (Primary adapters, advanced settings): the
// configuration server's enable flag, ATM address (optionally the
// well-known LECS address) and defaults, from and into xferBuffers.lecs at
// the notebook's OK only. Also holds the well-known LECS address texts.
#pragma once
#include <string>

#include "applet/model/xfer_buffers.h"
#include "applet/setup/config_page.h"

class zCheckBox;
class zComboBoxStatic;
class zRadioController;
class zStringEdit;
class zToolTipCtrl;

// The well-known LECS address, network prefix and ESI/selector in their
// edit forms; set at start-up and shown by the LEC and LECS pages.
extern const char* lecsWellKnownPrefix;
extern const char* lecsWellKnownEsiSel;
void initLecsWellKnownAddress();

class DConfigDlgLECSPG : public DConfigPage {
 public:
  DConfigDlgLECSPG(zNotebookDialog* notebook, int resourceId);
  ~DConfigDlgLECSPG() override;

  void store() override;
  void updateEnables();
  void onWellKnownClick();

 private:
  void load();
  // The record as the controls give it (the Part's store, into x).
  void derive(LECSXferBuffer& x);

  // Bound variables.
  std::string prefixText_, esiText_;
  int elanTypeButton_ = 0;
  int enable_ = 0;
  int wellKnown_ = 0;  // never loaded nor stored: clear on every opening
  int etherMtuIndex_ = 0, trMtuIndex_ = 0;

  zToolTipCtrl* tips_ = nullptr;
  zCheckBox* enableBox_ = nullptr;
  zCheckBox* wellKnownBox_ = nullptr;
  zStringEdit* prefixEdit_ = nullptr;
  zStringEdit* esiEdit_ = nullptr;
  zComboBoxStatic* etherMtu_ = nullptr;
  zComboBoxStatic* trMtu_ = nullptr;
  zRadioController* elanType_ = nullptr;
  LECSXferBuffer untouched_;  // what the controls gave as loaded
};
