// The Setup notebook's Physical page: framing, VPI, the adapter's
// redundant-link role, the MAC address to use and the interrupt level, read
// from and stored into xferBuffers.phy. It owns setupVpi, the VPI the
// sister pages show, and tells them when a control of its own gets the
// focus.
#pragma once
#include <cstdint>
#include <string>

#include "applet/model/xfer_buffers.h"
#include "applet/setup/config_page.h"

class zCheckBox;
class zComboBoxStatic;
class zEditBase;
class zToolTipCtrl;
class zStringEdit;
class zUnsignedIntEdit;

// The VPI last accepted on a Physical page; reloaded from the transfer
// record whenever a Physical page is built.
extern std::uint32_t setupVpi;
// Rejected VPI entries since the applet was loaded (starts at 3, never
// reset): every fifth rejection is announced.
extern int vpiRejectCount;

class DConfigDlgPhysicalPG : public DConfigPage {
 public:
  DConfigDlgPhysicalPG(zNotebookDialog* notebook, int resourceId);

  void store() override;
  int onFocusChange(const zFocusEvt&) override;

  int onVpiChange();
  int onBoardTypeChange();
  void selectInterrupt();

 private:
  void load();
  // The record as the controls give it (the Part's store, into x).
  void derive(PhyXferBuffer& x);
  void initialEnables();

  // The page variables the controls load from and store into.
  int sonet_ = 0, sdh_ = 0;
  std::uint32_t vpi_ = 0;
  int boardTypeIndex_ = 0, backupIndex_ = 0, switchBack_ = 0;
  std::string currentMacText_, newMacText_;
  int useFactory_ = 0;
  int interruptItem_ = 0;
  int chipType_ = 0;
  PhyXferBuffer untouched_;  // what the controls gave as loaded

  zCheckBox* sonetBox_ = nullptr;
  zCheckBox* sdhBox_ = nullptr;
  zUnsignedIntEdit* vpiEdit_ = nullptr;
  zComboBoxStatic* boardTypeList_ = nullptr;
  zComboBoxStatic* backupList_ = nullptr;
  zCheckBox* switchBackBox_ = nullptr;
  zEditBase* currentMac_ = nullptr;
  zStringEdit* newMac_ = nullptr;
  zCheckBox* factoryBox_ = nullptr;
  zComboBoxStatic* interruptList_ = nullptr;
  zToolTipCtrl* tips_ = nullptr;
};
