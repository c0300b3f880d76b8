// The Setup notebook's LES page (Primary adapters, advanced settings): one
// tab per LAN Emulation Server with its enable flag, ELAN name, type, MTU
// and strictness options, stored into xferBuffers.les when its tab is left
// or at OK; and its ELAN-client mappings, changed in the driver (through
// the configuration server) and in the static client list at once.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "applet/model/model_lists.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/config_page.h"

class lecsInfo;
class lecsRequest;
class zCheckBox;
class zComboBoxStatic;
class zEditBase;
class zListBox;
class zRadioController;
class zTabCtrl;
class zToolTipCtrl;

class DConfigDlgLESPG : public DConfigPage {
 public:
  DConfigDlgLESPG(zNotebookDialog* notebook, int resourceId);
  ~DConfigDlgLESPG() override;

  void store() override { store(currentLes_); }
  bool storable(bool tell) override;

  void load(int les);
  void show(int les);
  void store(int les);
  // LES les's record as the controls give it (the Part's store, into x).
  void derive(LESXferBuffer& x);
  void updateEnables();
  void onTabChange();
  void fillClientList(int les);
  // les -1: a joined client that has no static mapping.
  void addClient(const esiSelector& client, int les);
  // True when the old mapping is gone, from the driver or (the user's
  // choice) from the static list only.
  bool deleteClient(const esiSelector& client, int les);

  void onAdd();
  void onInsert();
  void onDelete();

  // What tests look at.
  int currentLes() const { return currentLes_; }
  int selectedIndex() const { return selectedIndex_; }
  bool hasRequest() const { return request_ != nullptr; }

 private:
  // Calls f(client, lesIndex, state) for each configuration-server row.
  template <class F>
  void forEachTableRow(F f);
  // The static list's entry after a successful or accepted deletion.
  void dropStatic(const esiSelector& client, int les);
  void refocus();

  // Bound variables.
  std::string nameText_;
  int elanTypeButton_ = 0;
  std::int32_t enable_ = 0, strictName_ = 0, strictMtu_ = 0;
  int mtuIndex_ = 0;

  std::unique_ptr<lecsInfo> info_;
  std::unique_ptr<lecsRequest> request_;
  std::int16_t currentLes_ = 0;
  std::int16_t switchTo_ = 0;
  std::int16_t selectedIndex_ = 0;  // negative: none

  zToolTipCtrl* tips_ = nullptr;
  zTabCtrl* tabs_ = nullptr;
  zCheckBox* enableBox_ = nullptr;
  zEditBase* nameEdit_ = nullptr;
  zComboBoxStatic* mtuList_ = nullptr;
  zCheckBox* strictNameBox_ = nullptr;
  zCheckBox* strictMtuBox_ = nullptr;
  zRadioController* elanType_ = nullptr;
  zListBox* clientList_ = nullptr;
  LESXferBuffer untouched_;  // what the controls gave as the current LES was shown
};
