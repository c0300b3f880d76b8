// The LEC page: construction, load, show and store of one client's record,
// the enable logic, and the handlers of the switches, the ELAN type, the
// address choice and SVC Defaults. The PVC table's flows are in
// lec_pg_pvcs.cpp.
#include "applet/setup/lec_pg.h"

#include <QWidget>
#include <cstdio>

#include "applet/driver/enabler.h"
#include "applet/model/atm_devices.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/dialogs/lec_pvc_dlg.h"
#include "applet/setup/dialogs/pvc_edit_records.h"
#include "applet/setup/elan_name.h"
#include "applet/setup/lec_pg_ids.h"
#include "applet/setup/lec_pvc_tbl.h"
#include "applet/setup/lecs_pg.h"
#include "applet/setup/page_store.h"
#include "applet/base/addr_text.h"
#include "applet/base/applet_log.h"
#include "applet/widgets/fields/formatted_edit.h"
#include "applet/widgets/fields/pictures.h"
#include "applet/base/shell_globals.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/controls.h"
#include "platform/kit/edit.h"
#include "platform/kit/tooltip.h"

namespace {

constexpr zColor kWhite{255, 255, 255};

constexpr std::uint32_t kAddressStyle = FMT_PLACEHOLDERS | FMT_ALL_FILLED | FMT_NO_LITERALS;

// The MTU codes of the client record against their places in the ELAN MTU
// list: "1580" (code 4) is offered only to a version-2 client, at place 1.
constexpr int kMtuCodes = 5;
// Inverse tables for a version-2 client, whose MTU list has "1580" inserted at place 1. Code 4
// maps to place 1, and codes 1 to 3 move to places 2 to 4. Place i maps back to kMtuCodeAtV2[i];
// for example, place 2 gives code 1. Without version 2, place and code are equal for codes 0 to 3.
constexpr int kMtuPlaceV2[kMtuCodes] = {0, 2, 3, 4, 1};
constexpr int kMtuCodeAtV2[kMtuCodes] = {0, 4, 1, 2, 3};

// 18190 is added after the resource strings, so it ends the list. 1580 is inserted or removed at
// place 1 only by onV2CapableClick.
const char* const kMtu18190 = "18190";
const char* const kMtu1580 = "1580";

// Enabled whenever the client is enabled, whether or not it is PVC only.
constexpr int kEnabledItems[] = {IDC_LECPG_PVC_ONLY, IDC_LECPG_PVC_LABEL, IDC_LECPG_ADD, IDC_LECPG_MODIFY,
                                 IDC_LECPG_DELETE,   IDC_LECPG_L3_MTU_LABEL, IDC_LECPG_L3_MTU};
// What only a client that joins an ELAN (not PVC only) uses.
constexpr int kElanItems[] = {IDC_LECPG_LECS,         IDC_LECPG_LES,          IDC_LECPG_ELAN_NAME,
                              IDC_LECPG_ELAN_NAME_LABEL, IDC_LECPG_ELAN_TYPE, IDC_LECPG_ELAN_TYPE_LABEL,
                              IDC_LECPG_ELAN_MTU,     IDC_LECPG_ELAN_MTU_LABEL, IDC_LECPG_PREFIX_LABEL,
                              IDC_LECPG_PREFIX,       IDC_LECPG_ESI_LABEL,    IDC_LECPG_ESI,
                              IDC_LECPG_ENHANCED};
// Everything disabled when the client's Enable box is cleared.
constexpr int kAllClientItems[] = {
    IDC_LECPG_PVC_ONLY,  IDC_LECPG_MPOA,         IDC_LECPG_V2,            IDC_LECPG_ENHANCED,
    IDC_LECPG_ELAN_NAME, IDC_LECPG_ELAN_NAME_LABEL, IDC_LECPG_ELAN_TYPE,  IDC_LECPG_ELAN_TYPE_LABEL,
    IDC_LECPG_ELAN_MTU,  IDC_LECPG_ELAN_MTU_LABEL, IDC_LECPG_PREFIX_LABEL, IDC_LECPG_PREFIX,
    IDC_LECPG_ESI_LABEL, IDC_LECPG_ESI,           IDC_LECPG_L3_MTU_LABEL,  IDC_LECPG_L3_MTU,
    IDC_LECPG_LECS,      IDC_LECPG_LES,           IDC_LECPG_PVC_LABEL,     IDC_LECPG_ADD,
    IDC_LECPG_MODIFY,    IDC_LECPG_DELETE,        IDC_LECPG_DEFAULT_LEGEND, IDC_LECPG_SVC_DEFAULTS};

// The client count is clamped to 0..MAX_CLIENTS, and an adapter index out of range gives no tabs
// at all.
int clientTabs() {
  const int a = currentAdapter;
  const int n = a >= 0 && a < MAX_ADAPTERS ? atmDevices.clientCount[a] : 0;
  return n < 0 ? 0 : (n > MAX_CLIENTS ? MAX_CLIENTS : n);
}

}  // namespace

DConfigDlgLECPG::DConfigDlgLECPG(zNotebookDialog* notebook, int resourceId) : DConfigPage(notebook, resourceId) {
  setBackColor(kit::kFaceColor);
  // Runs before any control exists, because each control binds to a page variable and takes its
  // first value from it.
  load(0);
  // Without an open setup device there is no request object, and request() returns null.
  if (setupDeviceOpen == 1) request_ = std::make_unique<lecRequest>(setupDevice, static_cast<std::uint8_t>(currentAdapter), 0);
  currentClient_ = 0;
  selectedRow_ = 0;

  tips_ = new zToolTipCtrl(this);
  tips_->setTips({{IDC_LECPG_ENABLE, "Enable Current Client"},
                  {IDC_LECPG_MPOA, "Click to enable MPOA protocol"},
                  {IDC_LECPG_V2, "Click to allow LANE Version 2 connections"},
                  {IDC_LECPG_ENHANCED, "Click to retain Data Direct VCs on server failure"},
                  {IDC_LECPG_L3_MTU, "Layer 3 MTU Size"},
                  {IDC_LECPG_LECS, "Use LECS for Registration"},
                  {IDC_LECPG_LES, "Bypass LECS & Specify LES"},
                  {IDC_LECPG_PREFIX, "Address of LECS or LES if bypassed"},
                  {IDC_LECPG_ADD, "Add New PVC"},
                  {IDC_LECPG_MODIFY, "Modify Selected PVC"},
                  {IDC_LECPG_DELETE, "Delete Selected PVC"}});

  for (int id : {IDC_LECPG_MAC_LABEL, IDC_LECPG_ELAN_NAME_LABEL, IDC_LECPG_ELAN_TYPE_LABEL, IDC_LECPG_ELAN_MTU_LABEL,
                 IDC_LECPG_L3_MTU_LABEL, IDC_LECPG_PREFIX_LABEL, IDC_LECPG_ESI_LABEL, IDC_LECPG_DEFAULT_LEGEND})
    new zStaticText(this, id);
  (new zStaticText(this, IDC_LECPG_PVC_LABEL))->setBackColor(kit::kFaceColor);
  enableBox_ = new zCheckBox(this, IDC_LECPG_ENABLE, &enabled_);
  pvcOnlyBox_ = new zCheckBox(this, IDC_LECPG_PVC_ONLY, &pvcOnly_);
  macEdit_ = new zEditBase(this, IDC_LECPG_MAC, &macText_);
  macEdit_->setReadOnly(true);
  macEdit_->setBackColor(kit::kFaceColor);
  mpoaBox_ = new zCheckBox(this, IDC_LECPG_MPOA, &mpoa_);
  v2Box_ = new zCheckBox(this, IDC_LECPG_V2, &v2_);
  enhancedBox_ = new zCheckBox(this, IDC_LECPG_ENHANCED, &enhanced_);
  new zPushButton(this, IDC_LECPG_SVC_DEFAULTS);
  elanNameEdit_ = new zEditBase(this, IDC_LECPG_ELAN_NAME, &elanName_);
  guardElanName(elanNameEdit_);
  elanTypeList_ = new zComboBoxStatic(this, IDC_LECPG_ELAN_TYPE, &elanTypeIndex_);
  mtuList_ = new zComboBoxStatic(this, IDC_LECPG_ELAN_MTU, &mtuIndex_);
  l3MtuEdit_ = new zUnsignedIntEdit(this, IDC_LECPG_L3_MTU, &l3Mtu_, "####", 0);
  prefixEdit_ = new zStringEdit(this, IDC_LECPG_PREFIX, &prefixText_, picture::kPrefix, kAddressStyle);
  esiEdit_ = new zStringEdit(this, IDC_LECPG_ESI, &esiText_, picture::kEsi, kAddressStyle);
  for (zControl* c : std::initializer_list<zControl*>{elanNameEdit_, elanTypeList_, mtuList_, l3MtuEdit_,
                                                       prefixEdit_, esiEdit_})
    c->setBackColor(kWhite);

  elanTypeList_->addResStrings(IDR_LEC_ELAN_TYPES);
  elanTypeList_->select(elanTypeIndex_);
  mtuList_->addResStrings(IDR_LEC_ELAN_MTUS);
  mtuList_->add(kMtu18190);

  pvcTable_ = new LECPGPvcTBL(this, IDC_LECPG_PVC_GRID);
  auto* add = new zBitmapButton(this, IDC_LECPG_ADD, IDB_LEC_PVC_ADD);
  auto* modify = new zBitmapButton(this, IDC_LECPG_MODIFY, IDB_LEC_PVC_MODIFY);
  auto* del = new zBitmapButton(this, IDC_LECPG_DELETE, IDB_LEC_PVC_DELETE);
  add->setText("Add");
  modify->setText("Modify");
  del->setText("Delete");
  setCommandHandler(IDC_LECPG_ADD, [this] { onAddPvc(); return 1; });
  setCommandHandler(IDC_LECPG_MODIFY, [this] { onModifyPvc(); return 1; });
  setCommandHandler(IDC_LECPG_DELETE, [this] { onDeletePvc(); return 1; });

  tabs_ = new zTabCtrl(this, IDC_LECPG_TABS);
  const int clients = clientTabs();
  for (int i = 1; i <= clients; ++i) {
    char label[16];
    // Tab ids are client index + 1. Past 7 clients, the labels shrink to the bare number.
    std::snprintf(label, sizeof label, clients <= 7 ? "LEC %d" : "%d", i);
    tabs_->addTab(label, i);
  }
  tabs_->on_select = [this] { onTabChange(); };

  addressRadio_ = new zRadioController(this, {IDC_LECPG_LECS, IDC_LECPG_LES}, &addressChoice_);
  shownChoice_ = addressChoice_;
  addressRadio_->on_change = [this] { onAddressChoice(); };
  enableBox_->on_click = [this] { updateEnables(); };
  pvcOnlyBox_->on_click = [this] { onPvcOnlyClick(); };
  mpoaBox_->on_click = [this] { onMpoaClick(); };
  v2Box_->on_click = [this] { onV2CapableClick(); };
  elanTypeList_->on_select = [this] { onElanTypeChange(); };
  mtuList_->on_select = [] {};
  l3MtuEdit_->on_change = [] {};
  setCommandHandler(IDC_LECPG_SVC_DEFAULTS, [this] { onSvcDefaults(); return 1; });

  // The MTU list still holds the non-version-2 entries here. For a version-2 client, 1580 must be
  // inserted before mtuList_->load() at the next lines selects mtuIndex_, which load() computed as
  // a version-2 place.
  if (v2Box_->check()) onV2CapableClick();
  // For an MPOA client, this locks the v2 box and overwrites rememberedV2_ with 1.
  if (mpoaBox_->check()) onMpoaClick();
  mtuList_->load();
  pvcTable_->fill(0);
  pvcTable_->setCurrentCell({1, 1});
  // Bound only now: the selected row stays 0 until the user picks a cell
  // or the grid is filled again.
  pvcTable_->on_select = [this] { onPvcSelect(); };
  pvcTable_->on_range_select = [this] { onPvcSelect(); };
  tabs_->selectId(1);
  updateEnables();
  // Baseline for store(): the record as the controls give it right after showing. storeChanged
  // receives it together with the edited copy.
  untouched_ = xferBuffers.lec[currentClient_];
  derive(untouched_);
}

DConfigDlgLECPG::~DConfigDlgLECPG() = default;

void DConfigDlgLECPG::load(int client) {
  const LECXferBuffer& x = xferBuffers.lec[client];
  enabled_ = x.enabled;
  pvcOnly_ = x.pvcOnly;
  enhanced_ = x.enhancedVc;
  rememberedV2_ = x.version;
  // Version 2 means MPOA, which implies version 2 capability. MPOA is shown only when the client
  // is not PVC only. rememberedV2_ keeps the raw version, so a 2 is non-zero and unchecking MPOA
  // will leave v2 checked.
  if (x.version == 2) {
    v2_ = 1;
    mpoa_ = x.pvcOnly == 0 ? 1 : 0;
  } else {
    v2_ = x.version;
    mpoa_ = 0;
  }
  macText_ = x.macText.str();
  elanName_ = x.elanName.str();
  prefixText_ = x.serverPrefix.str();
  esiText_ = x.serverEsiSel.str();
  l3Mtu_ = static_cast<std::uint16_t>(x.l3Mtu);

  const int d = x.mtuCode;
  // With v2, codes 0..4 map through kMtuPlaceV2; code 4 (1580) lands at place 1. Without v2, codes
  // 0..3 are used as they are. Code 4 and any unknown code fall back to place 0, and the log calls
  // that 1516.
  if (v2_) {
    if (d >= 0 && d < kMtuCodes) {
      mtuIndex_ = kMtuPlaceV2[d];
    } else {
      appletLog << "Unknown MTU: " << d << " Setting to 1516" << std::endl;
      mtuIndex_ = 0;
    }
  } else if (d >= 0 && d <= 3) {
    mtuIndex_ = d;
  } else {
    if (d == 4) appletLog << "MTU 1580 NOT allowed if Not v2 capable" << std::endl;
    appletLog << "Unknown MTU: " << d << " Setting to 1516" << std::endl;
    mtuIndex_ = 0;
  }

  elanTypeIndex_ = x.elanType;
  // Matches onElanTypeChange: MPOA is never shown for a non-zero ELAN type.
  if (x.elanType != 0) mpoa_ = 0;
  addressChoice_ = x.useLecs ? IDC_LECPG_LECS : IDC_LECPG_LES;
}

void DConfigDlgLECPG::show(int client) {
  // The v2 state is read before loading. If the new client differs, onV2CapableClick adds or
  // removes 1580 so the list matches before mtuList_->load() picks mtuIndex_.
  const bool v2Before = v2Box_->check();
  load(client);
  for (zControl* c : std::initializer_list<zControl*>{enableBox_, pvcOnlyBox_, v2Box_, mpoaBox_, enhancedBox_,
                                                       macEdit_, elanNameEdit_, prefixEdit_, esiEdit_})
    c->load();
  if (v2Box_->check() != v2Before) onV2CapableClick();
  l3MtuEdit_->load();
  addressRadio_->load();
  // Resets the comparison onAddressChoice uses, so showing a client does not count as the user
  // switching the choice.
  shownChoice_ = addressChoice_;
  elanTypeList_->load();
  mtuList_->load();
  pvcTable_->fill(client);
}

void DConfigDlgLECPG::store() { store(currentClient_); }

void DConfigDlgLECPG::store(int client) {
  LECXferBuffer& x = xferBuffers.lec[client];
  // Starts from the stored record, so fields derive does not produce (SVC traffic, rate units,
  // PVCs) survive. Only the listed fields go through storeChanged.
  LECXferBuffer edited = x;
  derive(edited);
  storeChanged(x, edited, untouched_, PAGE_FIELD(serverPrefix), PAGE_FIELD(serverEsiSel), PAGE_FIELD(elanName),
               PAGE_FIELD(l3Mtu), PAGE_FIELD(useLecs), PAGE_FIELD(elanType), PAGE_FIELD(version),
               PAGE_FIELD(mtuCode), PAGE_FIELD(enabled), PAGE_FIELD(pvcOnly), PAGE_FIELD(enhancedVc));
}

void DConfigDlgLECPG::derive(LECXferBuffer& x) {
  // Each edit first writes into its page variable; the variables are then copied into x.
  prefixEdit_->store();
  esiEdit_->store();
  elanNameEdit_->store();
  x.serverPrefix = prefixText_;
  x.serverEsiSel = esiText_;
  x.elanName = elanName_;
  l3MtuEdit_->store();
  x.l3Mtu = static_cast<std::int16_t>(l3Mtu_);
  x.useLecs = addressRadio_->selected() == IDC_LECPG_LECS ? 1 : 0;
  x.elanType = static_cast<std::int16_t>(elanTypeList_->selection());
  // MPOA gives 2, otherwise the v2 box gives 1, otherwise 0.
  x.version = mpoaBox_->check() ? 2 : (v2Box_->check() ? 1 : 0);
  const int i = mtuList_->selection();
  // Turns the list place back into a record code. With v2, place 1 gives 4 (1580); without v2,
  // only places 0..3 are kept. Any other place gives code 0.
  if (v2Box_->check()) x.mtuCode = static_cast<std::int16_t>(i >= 0 && i < kMtuCodes ? kMtuCodeAtV2[i] : 0);
  else x.mtuCode = static_cast<std::int16_t>(i >= 0 && i < 4 ? i : 0);
  x.enabled = enableBox_->check() ? 1 : 0;
  x.pvcOnly = pvcOnlyBox_->check() ? 1 : 0;
  x.enhancedVc = enhancedBox_->check() ? 1 : 0;
}

void DConfigDlgLECPG::onTabChange() {
  newClient_ = static_cast<std::int16_t>(tabs_->selectedId() - 1);
  // A negative value means no tab is selected, and nothing is stored or shown.
  if (newClient_ < 0) return;
  // The client being left keeps its tab until its name can be stored.
  if (!storable(true)) {
    // Puts the old client's tab back; storable(true) has already told the user why.
    tabs_->selectId(currentClient_ + 1);
    return;
  }
  // The order matters. The old client is stored before show() overwrites the page variables,
  // currentClient_ changes only afterwards, and the new baseline is taken last.
  store(currentClient_);
  show(newClient_);
  currentClient_ = newClient_;
  updateEnables();
  untouched_ = xferBuffers.lec[currentClient_];
  derive(untouched_);
}

void DConfigDlgLECPG::updateEnables() {
  zControl* legend = control(IDC_LECPG_DEFAULT_LEGEND);
  if (enableBox_->check()) {
    enableItems(kEnabledItems, true);
    // A PVC-only client cannot use MPOA. Clearing it through onMpoaClick puts the v2 box back to
    // its remembered state before the box is locked and hidden.
    if (pvcOnlyBox_->check()) {
      if (mpoaBox_->check()) {
        mpoaBox_->setCheck(false);
        onMpoaClick();
      }
      mpoaBox_->disable();
      v2Box_->disable();
      v2Box_->hide();
      enableItems(kElanItems, false);
      legend->enable();
      legend->show();
      enableItems({IDC_LECPG_SVC_DEFAULTS}, false);
    } else {
      v2Box_->show();
      // v2 stays locked while MPOA is checked. onElanTypeChange then decides whether MPOA itself
      // may be used.
      v2Box_->enable(!mpoaBox_->check());
      enableItems({IDC_LECPG_ELAN_NAME, IDC_LECPG_ELAN_NAME_LABEL, IDC_LECPG_ELAN_TYPE}, true);
      onElanTypeChange();
      enableItems(kElanItems, true);
      legend->hide();
      enableItems({IDC_LECPG_SVC_DEFAULTS}, true);
    }
  } else {
    enableItems(kAllClientItems, false);
  }
  // The two radio buttons are redrawn explicitly before the page repaints.
  for (int id : {IDC_LECPG_LECS, IDC_LECPG_LES})
    if (QWidget* w = item(id)) w->update();
  repaint();
}

void DConfigDlgLECPG::onMpoaClick() {
  // MPOA needs version 2. Checking it forces v2 on, which inserts 1580, and locks the box while
  // remembering its earlier state. Unchecking it unlocks the box and turns v2 off again only if it
  // was off before.
  if (mpoaBox_->check()) {
    rememberedV2_ = v2Box_->check() ? 1 : 0;
    if (!v2Box_->check()) {
      v2Box_->setCheck(true);
      onV2CapableClick();
    }
    v2Box_->disable();
  } else {
    v2Box_->enable();
    if (rememberedV2_ == 0) {
      v2Box_->setCheck(false);
      onV2CapableClick();
    }
  }
  v2Box_->repaint();
}

void DConfigDlgLECPG::onV2CapableClick() {
  // 1580 sits at place 1, so a selection past place 0 moves by one to keep the same MTU. Inserting
  // moves 2 to 3; removing moves 1, the 1580 itself, to 0.
  int s = mtuList_->selection();
  if (v2Box_->check()) {
    mtuList_->insert(1, kMtu1580);
    if (s != 0) s += 1;
  } else {
    mtuList_->remove(1);
    if (s != 0) s -= 1;
  }
  mtuList_->select(s);
  mtuList_->repaint();
}

void DConfigDlgLECPG::onElanTypeChange() {
  // Only ELAN type 0 allows MPOA. Any other type clears MPOA through onMpoaClick, so the v2 state
  // follows, and then locks the box.
  if (elanTypeList_->selection() != 0) {
    if (mpoaBox_->check()) {
      mpoaBox_->setCheck(false);
      onMpoaClick();
    }
    mpoaBox_->disable();
  } else {
    mpoaBox_->enable();
  }
}

void DConfigDlgLECPG::onPvcOnlyClick() {
  // The typed text is stored first, so m is the layer-3 MTU as it stands in the edit.
  l3MtuEdit_->store();
  const std::uint32_t m = l3Mtu_;
  // Leaving PVC-only mode: if demoting the default PVC fails, the box is checked again. If it
  // succeeds, the layer-3 MTU is set to 0. Entering PVC-only mode with an MTU of 0 sets it to
  // 1500.
  if (!pvcOnlyBox_->check()) {
    // A default the driver keeps keeps the client in PVC-only mode.
    if (demoteDefaultInList())
      l3MtuEdit_->setText("0");
    else
      pvcOnlyBox_->setCheck(true);
  } else if (m == 0) {
    l3MtuEdit_->setText("1500");
  }
  updateEnables();
}

void DConfigDlgLECPG::onAddressChoice() {
  const int choice = addressRadio_->selected();
  // Ignores a notification that repeats the choice already shown.
  if (choice == shownChoice_) return;
  shownChoice_ = choice;
  // For the LECS, the typed LES address is kept in the variables and the well-known LECS address
  // is shown. Going back to the LES reloads the kept text.
  if (choice == IDC_LECPG_LECS) {
    // What was typed for the LES stays in the variables for a way back.
    prefixEdit_->store();
    esiEdit_->store();
    prefixEdit_->setText(lecsWellKnownPrefix);
    esiEdit_->setText(lecsWellKnownEsiSel);
  } else {
    prefixEdit_->load();
    esiEdit_->load();
  }
}

void DConfigDlgLECPG::onSvcDefaults() {
  const LECXferBuffer& x = xferBuffers.lec[currentClient_];
  // The edit record is rebuilt, then takes the client's PCR, rate units and MAC so the dialog
  // shows them.
  lecPvcEditRecord = AtmBridgedPvc();  // not default, UBR at 352768 cells/s, the ABR defaults
  lecPvcEditRecord.traffic.PCR = x.svcTraffic.PCR;
  lecPvcEditRecord.Rate_Units = x.Rate_Units;
  parseMacAddress(x.macText.data(), lecPvcEditRecord.Addr.bytes);
  {
    DLecPvcDLG dlg(this, DLecPvcDLG::SVC_DEFAULTS, pvcOnlyBox_->check() ? 1 : 0, v2Box_->check() ? 1 : 0);
    // Only PCR and rate units return, and they go straight into xferBuffers rather than waiting
    // for store(). Cancel changes nothing.
    if (dlg.modal() == 1) {
      LECXferBuffer& w = xferBuffers.lec[currentClient_];
      w.svcTraffic.PCR = lecPvcEditRecord.traffic.PCR;
      w.Rate_Units = lecPvcEditRecord.Rate_Units;
    }
  }
  // The page is enabled and focused again after the modal dialog closes.
  enable();
  setFocus();
}

// Refills the PVC table of the client currently shown.
void DConfigDlgLECPG::followSetupVpi() {
  pvcTable_->fill(currentClient_);
  repaint();
}

int DConfigDlgLECPG::onFocusChange(const zFocusEvt& e) {
  repaint();
  if (e.window) e.window->repaint();
  return 0;
}

// The name is checked first. Because of &&, the base check runs only when the name passes, so the
// user gets at most one notice.
bool DConfigDlgLECPG::storable(bool tell) { return elanNameStorable(elanNameEdit_, tell) && DConfigPage::storable(tell); }
