// The three pages of the global settings notebook: Application (refresh
// rate, advanced settings, table font), Connections (the global signalling
// connection limits, shown only) and Debugging (the signalling driver's
// debugging switches and the request trace).
#pragma once
#include <cstdint>
#include <string>

#include "platform/kit/notebook.h"
#include "platform/win32/types.h"

class zCheckBox;
class zComboBoxStatic;
class zToolTipCtrl;

// The signalling driver's debugging switches: the box that shows each, the
// switch, and the layer bit the notebook's OK sends it for, in send order.
struct GlobalDebugSwitch {
  int id;
  DWORD* value;
  std::uint8_t layer;
  const char* name;  // the box's text, in what the user is told
};
extern const GlobalDebugSwitch kGlobalDebugSwitches[3];

class DGlobalDlgAppPG : public zDialogPage {
 public:
  explicit DGlobalDlgAppPG(zNotebookDialog* notebook);

  int onRateSelect();
  int onFonts();

  // The rate chosen, in decimal milliseconds; the notebook's OK reads it.
  const std::string& rateText() const { return rateText_; }
  zComboBoxStatic* rateBox() const { return rate_; }
  zToolTipCtrl* tips() const { return tips_; }

 private:
  std::string rateText_;
  zToolTipCtrl* tips_ = nullptr;
  zComboBoxStatic* rate_ = nullptr;
  zCheckBox* advanced_ = nullptr;
};

class DGlobalDlgConnectPG : public zDialogPage {
 public:
  explicit DGlobalDlgConnectPG(zNotebookDialog* notebook);

 private:
  // Copies of the model's limits: the page writes nothing back.
  std::uint32_t ptToPt_;
  std::uint32_t ptToMpt_;
  std::uint32_t endPtsOnPtToMpt_;
};

class DGlobalDlgDebugPG : public zDialogPage {
 public:
  explicit DGlobalDlgDebugPG(zNotebookDialog* notebook);

  int onSwitchClick();
  // The three switch boxes into debugApi, debugUme and debugQ93b.
  void store();
  // Box i (in kGlobalDebugSwitches' order) shows its switch again, without
  // a notification, so that the store after OK keeps the switch as it is.
  void showSwitch(int i);

  // Set by a click on a switch box, even one that puts it back.
  bool changed() const { return changed_ != 0; }

 private:
  std::int32_t changed_ = 0;
  zCheckBox* switches_[3] = {};
};
