// The Physical page: load from and store into xferBuffers.phy, the backup
// list without the adapter itself, the interrupt item mapping, the VPI
// guard, the enable states of the redundant-link role and the MAC choice,
// and the sister pages' refresh on focus.
#include "applet/setup/physical_pg.h"

#include <cstdio>

#include "applet/model/xfer_buffers.h"
#include "applet/setup/page_store.h"
#include "applet/setup/setup_ids.h"
#include "applet/base/addr_text.h"
#include "applet/base/applet_log.h"
#include "applet/widgets/fields/formatted_edit.h"
#include "applet/widgets/fields/pictures.h"
#include "applet/base/shell_globals.h"
#include "platform/kit/controls.h"
#include "platform/kit/edit.h"
#include "platform/kit/tooltip.h"
#include "platform/win32/msgbox.h"

std::uint32_t setupVpi = 0;
// Counts up from 3, so the first rejection makes 4 and stays silent, the second makes 5 and is
// announced, and then every fifth after that (10, 15, ...).
int vpiRejectCount = 3;

namespace {

constexpr zColor kWhite{255, 255, 255};
// Inclusive upper bound: 255 is accepted, 256 is rejected.
constexpr int kMaxVpi = 255;


// Interrupt list items and the levels they stand for; item 0 is automatic
// detection (-1), and so is every level not in the list.
constexpr int kInterruptLevels[] = {-1, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15};
// 11 items; derive maps an item index back to its level through this table.
constexpr int kInterruptItems = sizeof kInterruptLevels / sizeof kInterruptLevels[0];

// What a Primary adapter has enabled and a Backup one greys, beyond the
// MAC choice.
constexpr int kRoleItems[] = {IDC_PHY_ATM_GROUP, IDC_PHY_VPI_LABEL, IDC_PHY_VPI,         IDC_PHY_BACKUP_LABEL,
                              IDC_PHY_BACKUP,    IDC_PHY_SWITCH_BACK, IDC_PHY_MAC_GROUP};

// Decimal text used to put the last accepted VPI back into the field.
std::string vpiText(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
  return buf;
}

}  // namespace

// Order matters: load() fills the page variables before the controls bound to them are built, so
// each control starts from them. derive(untouched_) runs last, after the lists are selected and
// the enables set, so untouched_ holds what the page gives as shown before the user touches it.
DConfigDlgPhysicalPG::DConfigDlgPhysicalPG(zNotebookDialog* notebook, int resourceId)
    : DConfigPage(notebook, resourceId) {
  load();
  setBackColor(kit::kFaceColor);
  for (int id : {IDC_PHY_FRAMING_GROUP, IDC_PHY_ATM_GROUP, IDC_PHY_REDUNDANCY_GROUP, IDC_PHY_MAC_GROUP})
    new zGroupBox3d(this, id);
  for (int id : {IDC_PHY_VPI_LABEL, IDC_PHY_BOARD_TYPE_LABEL, IDC_PHY_BACKUP_LABEL, IDC_PHY_CURRENT_LABEL,
                 IDC_PHY_NEW_LABEL, IDC_PHY_INTERRUPT_LABEL})
    new zStaticText(this, id);

  sonetBox_ = new zCheckBox(this, IDC_PHY_SONET, &sonet_);
  sdhBox_ = new zCheckBox(this, IDC_PHY_SDH, &sdh_);
  vpiEdit_ = new zUnsignedIntEdit(this, IDC_PHY_VPI, &vpi_, "###", FMT_ALL_FILLED);
  boardTypeList_ = new zComboBoxStatic(this, IDC_PHY_BOARD_TYPE, &boardTypeIndex_);
  backupList_ = new zComboBoxStatic(this, IDC_PHY_BACKUP, &backupIndex_);
  switchBackBox_ = new zCheckBox(this, IDC_PHY_SWITCH_BACK, &switchBack_);
  currentMac_ = new zEditBase(this, IDC_PHY_CURRENT_MAC, &currentMacText_);
  currentMac_->setReadOnly(true);
  currentMac_->setBackColor(kit::kFaceColor);
  newMac_ = new zStringEdit(this, IDC_PHY_NEW_MAC, &newMacText_, picture::kMac, 0);
  factoryBox_ = new zCheckBox(this, IDC_PHY_FACTORY_MAC, &useFactory_);
  interruptList_ = new zComboBoxStatic(this, IDC_PHY_INTERRUPT, &interruptItem_);

  tips_ = new zToolTipCtrl(this);
  tips_->setTips({{IDC_PHY_FACTORY_MAC, "Use factory set MAC Address"},
                  {IDC_PHY_SWITCH_BACK, "Select for automatic \"Switch Back\" to Primary after a fail-over."}});

  boardTypeList_->addResStrings(IDR_BOARD_TYPES);
  backupList_->addResStrings(IDR_BACKUP_ADAPTERS);
  // Adapter 1 is never a backup, so the list starts at "2"; another adapter
  // cannot back itself up.
  if (currentAdapter != 0) backupList_->remove(currentAdapter);
  interruptList_->addResStrings(IDR_INTERRUPT_LEVELS);
  for (zComboBoxStatic* list : {boardTypeList_, backupList_, interruptList_}) list->setBackColor(kWhite);
  boardTypeList_->select(boardTypeIndex_);
  backupList_->select(backupIndex_);

  vpiEdit_->on_change = [this] { onVpiChange(); };
  boardTypeList_->on_select = [this] { onBoardTypeChange(); };
  backupList_->on_select = [] {};
  interruptList_->on_select = [] {};
  factoryBox_->on_click = [this] {
    enableItems({IDC_PHY_NEW_MAC, IDC_PHY_NEW_LABEL}, !factoryBox_->check());
  };
  // Clicking either box checks it and clears the other, so exactly one stays checked, and clicking
  // the checked one changes nothing.
  sonetBox_->on_click = [this] {
    sdhBox_->setCheck(false);
    sonetBox_->setCheck(true);
  };
  sdhBox_->on_click = [this] {
    sdhBox_->setCheck(true);
    sonetBox_->setCheck(false);
  };

  initialEnables();
  selectInterrupt();
  untouched_ = xferBuffers.phy;
  derive(untouched_);
}

void DConfigDlgPhysicalPG::load() {
  const PhyXferBuffer& x = xferBuffers.phy;
  // Any nonzero framing shows as SDH; derive writes it back as 1.
  sdh_ = x.framing != 0 ? 1 : 0;
  sonet_ = 1 - sdh_;
  vpi_ = static_cast<std::uint32_t>(x.vpi);
  setupVpi = vpi_;
  boardTypeIndex_ = x.boardType;
  // A Backup record shows no backup adapter and no switch-back. This changes no stored field,
  // because untouched_ is derived from the same shown values.
  if (boardTypeIndex_ <= 0) {
    backupIndex_ = 0;
    switchBack_ = 0;
  } else {
    const int b = x.backupAdapter;
    const int c = currentAdapter;
    // Stored adapter index to list entry, past the removed entry: with c=2, b=3 gives entry 2
    // ("4"), b=5 gives entry 4, b=1 stays 1, and b<0 gives "None".
    backupIndex_ = b < 0 ? 0 : (c > 0 && c < b ? b - 1 : b);
    switchBack_ = x.autoSwitchBack;
  }
  currentMacText_ = formatMacAddress(x.currentMac.bytes);
  newMacText_ = formatMacAddress(x.newMac.bytes);
  useFactory_ = x.useFactoryMac;
  chipType_ = x.boardInfo.chip_type;
}

void DConfigDlgPhysicalPG::selectInterrupt() {
  const int level = xferBuffers.phy.interruptNumber;
  int item = 0;
  // The search starts at item 1, so the levels -1, 0, 7 and 16 all leave item 0 (AutoDetect).
  for (int i = 1; i < kInterruptItems; ++i)
    if (kInterruptLevels[i] == level) item = i;
  interruptItem_ = item;
  interruptList_->select(item);
}

void DConfigDlgPhysicalPG::initialEnables() {
  // Chip 0 forces the factory box checked and disabled, whatever the record holds; because the box
  // is disabled, the stored useFactoryMac is never changed for such a chip.
  const bool chip0 = chipType_ == 0;
  if (boardTypeIndex_ == 0) {
    enableItems(kRoleItems, false);
    enableItems({IDC_PHY_CURRENT_LABEL, IDC_PHY_CURRENT_MAC, IDC_PHY_NEW_LABEL, IDC_PHY_NEW_MAC}, false);
    if (chip0) factoryBox_->setCheck(true);
    factoryBox_->disable();
  } else if (chip0) {
    enableItems({IDC_PHY_CURRENT_LABEL, IDC_PHY_CURRENT_MAC, IDC_PHY_NEW_LABEL, IDC_PHY_NEW_MAC}, false);
    factoryBox_->setCheck(true);
    factoryBox_->disable();
  } else {
    enableItems({IDC_PHY_NEW_LABEL, IDC_PHY_NEW_MAC}, !factoryBox_->check());
  }
}

int DConfigDlgPhysicalPG::onVpiChange() {
  // Reads the field's text into vpi_. Typing "300" key by key accepts "3" and "30", then rejects
  // "300" and puts "30" back.
  vpiEdit_->store();
  if (vpi_ <= kMaxVpi) {
    setupVpi = vpi_;
    return 0;
  }
  // The last accepted value comes back at once (which notifies again, with
  // a value in range).
  vpiEdit_->setText(vpiText(setupVpi));
  // The pre-increment counts this rejection before testing for a multiple of 5.
  if (++vpiRejectCount % 5 == 0)
    MessageBoxA(handle(), "VPI must be in the range 0..255", "Notice", MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

int DConfigDlgPhysicalPG::onBoardTypeChange() {
  // Item 1 is Primary and item 0 is Backup, matching boardType.
  const int sel = boardTypeList_->selection();
  if (sel == 1) {  // Primary
    enableItems(kRoleItems, true);
    if (chipType_ != 0) {
      enableItems({IDC_PHY_CURRENT_LABEL, IDC_PHY_CURRENT_MAC}, true);
      enableItems({IDC_PHY_NEW_LABEL, IDC_PHY_NEW_MAC}, !factoryBox_->check());
      factoryBox_->enable();
    } else {
      enableItems({IDC_PHY_CURRENT_LABEL, IDC_PHY_CURRENT_MAC, IDC_PHY_NEW_LABEL, IDC_PHY_NEW_MAC}, false);
      factoryBox_->setCheck(true);
      factoryBox_->disable();
    }
  } else if (sel == 0) {  // Backup
    if (currentAdapter == 0) {
      MessageBoxA(handle(), "Not Allowed!\nAdapter 1 may NOT be a Backup.", "Restriction",
                  MB_OK | MB_ICONEXCLAMATION);
      // Adapter index 0 is put back to Primary; returning here keeps its controls enabled.
      boardTypeList_->select(1);
      return 0;
    }
    // Backup also greys the whole MAC group, including the factory box; the controls keep their
    // values, which store still reads.
    enableItems(kRoleItems, false);
    enableItems({IDC_PHY_CURRENT_LABEL, IDC_PHY_CURRENT_MAC, IDC_PHY_NEW_LABEL, IDC_PHY_NEW_MAC,
                 IDC_PHY_FACTORY_MAC},
                false);
  } else {
    appletLog << "pBoardTypeCBO->selection() ???? " << std::endl;
  }
  return 0;
}

int DConfigDlgPhysicalPG::onFocusChange(const zFocusEvt&) {
  // Passes setupVpi on through tellSetupVpi whenever a control of this page gets the focus.
  tellSetupVpi();
  return 0;
}

void DConfigDlgPhysicalPG::store() {
  PhyXferBuffer& x = xferBuffers.phy;
  // edited starts as a copy of the record, so the fields derive does not write keep their values.
  // Of the listed fields, only those where edited differs from untouched_ reach x; for example, an
  // unlisted interrupt level 7 derives to -1 both times and stays 7.
  PhyXferBuffer edited = x;
  derive(edited);
  storeChanged(x, edited, untouched_, PAGE_FIELD(framing), PAGE_FIELD(vpi), PAGE_FIELD(backupAdapter),
               PAGE_FIELD(boardType), PAGE_FIELD(autoSwitchBack), PAGE_FIELD(newMac), PAGE_FIELD(useFactoryMac),
               PAGE_FIELD(interruptNumber));
}

void DConfigDlgPhysicalPG::derive(PhyXferBuffer& x) {
  // Each control's store() moves its shown value into its page variable before that variable is
  // mapped into the record.
  sonetBox_->store();
  sdhBox_->store();
  vpiEdit_->store();
  newMac_->store();
  x.framing = sdh_ ? 1 : 0;
  x.vpi = static_cast<std::int32_t>(vpi_);
  backupList_->store();
  boardTypeList_->store();
  switchBackBox_->store();
  interruptList_->store();
  const int c = currentAdapter;
  // The inverse of load's mapping: with c=2, entry 1 stays adapter index 1, entry 2 ("4") becomes
  // 3, and "None" becomes -1.
  if (backupIndex_ == 0) x.backupAdapter = -1;
  else if (c == 0 || backupIndex_ < c) x.backupAdapter = backupIndex_;
  else x.backupAdapter = backupIndex_ + 1;
  x.boardType = boardTypeIndex_;
  x.autoSwitchBack = switchBack_;
  parseMacAddress(newMacText_.c_str(), x.newMac.bytes);
  // Reads the box's shown state directly, so a box forced checked for chip 0 gives 1 here as well
  // as in untouched_.
  x.useFactoryMac = factoryBox_->check() ? 1 : 0;
  // Item 0, or an item outside the table, gives -1.
  x.interruptNumber = interruptItem_ > 0 && interruptItem_ < kInterruptItems ? kInterruptLevels[interruptItem_] : -1;
}
