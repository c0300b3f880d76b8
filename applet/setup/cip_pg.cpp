// The classical-IP page: construction, load and store of the client's
// settings, the one function that derives the enabled states from the three
// check boxes, the SVC rate with its unit, the ATMARP server fields, and the
// immediate routed-PVC requests behind Add, Modify and Delete.
#include "applet/setup/cip_pg.h"

#include <cstdio>

#include "dai/dai_records.h"
#include "applet/driver/enabler.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/cip_ids.h"
#include "applet/setup/cip_pvc_tbl.h"
#include "applet/setup/dialogs/arp_servers_dlg.h"
#include "applet/setup/dialogs/ip_client_dlg.h"
#include "applet/setup/dialogs/ip_pvc_dlg.h"
#include "applet/setup/dialogs/pvc_edit_records.h"
#include "applet/setup/page_store.h"
#include "applet/base/addr_text.h"
#include "applet/base/globals.h"
#include "applet/widgets/fields/formatted_edit.h"
#include "applet/widgets/fields/pictures.h"
#include "applet/widgets/fields/limit_checks.h"
#include "applet/base/shell_globals.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/controls.h"
#include "platform/kit/table.h"
#include "platform/kit/tooltip.h"
#include "platform/win32/msgbox.h"

namespace {

constexpr zColor kWhite{255, 255, 255};
constexpr zColor kBlack{0, 0, 0};
constexpr std::uint32_t kMinCells = 1454;
constexpr const char* kUnitCaptions[4] = {"bits/s", "Cells/s", "Kb/s", "Mb/s"};


// What the client's Enable box governs beside the SVC and ATMARP parts.
constexpr int kClientItems[] = {IDC_I1577_PVC_ONLY, IDC_I1577_IP_LABEL,  IDC_I1577_IP,   IDC_I1577_MASK_LABEL,
                                IDC_I1577_MASK,     IDC_I1577_PVC_LABEL, IDC_I1577_PVC_GRID, IDC_I1577_ADD,
                                IDC_I1577_MODIFY,   IDC_I1577_DELETE};
// What only SVCs use: the rate and the ATMARP server choice.
constexpr int kSvcItems[] = {IDC_I1577_LINE_RATE, IDC_I1577_RATE_LABEL, IDC_I1577_RATE,      IDC_I1577_UNIT,
                             IDC_I1577_ARP_GROUP, IDC_I1577_ARP_ENABLE};
// A remote ATMARP server's address.
constexpr int kArpServerItems[] = {IDC_I1577_ARP_IP_LABEL, IDC_I1577_ARP_IP,  IDC_I1577_PREFIX_LABEL,
                                   IDC_I1577_PREFIX,       IDC_I1577_ESI_LABEL, IDC_I1577_ESI,
                                   IDC_I1577_MORE_SERVERS};

// The driver's answers that count as a PVC deleted: done, and the two
// entry-not-found codes (no such classical-IP entry, no such VCI).
bool deleteDone(std::uint16_t status) {
  return status == DAI_SUCCESS || status == DAI_IP1577_NOT_FOUND || status == DAI_VCI_NOT_FOUND;
}

// An add counts as done when the driver took it.
bool addTaken(ip1577Request& request, const AtmRoutedPvc& pvc) {
  return request.addPvc(pvc) == 0 && request.driverResult() == 0;
}

// The fields an Add or Modify carries between a list entry and the edit
// record; the address goes by its octets.
void copyPvcFields(const AtmRoutedPvc& from, AtmRoutedPvc& to) {
  for (int i = 0; i < 4; ++i) to.Addr.octets[i] = from.Addr.octets[i];
  to.VC = from.VC;
  to.Encap = from.Encap;
  to.Bcast = from.Bcast;
  to.traffic = from.traffic;
  to.Rate_Units = from.Rate_Units;
}

const BoardInfo& board() { return xferBuffers.phy.boardInfo; }

std::string plainIp(const std::string& text) {
  ipv4Address a;
  return a.reformat(text, 0);
}
std::string editIp(const std::string& text) {
  ipv4Address a;
  return a.reformatForEdit(text);
}

}  // namespace

DConfigDlgI1577PG::DConfigDlgI1577PG(zNotebookDialog* notebook, int resourceId) : DConfigPage(notebook, resourceId) {
  rate_ = cellRate{352768, 352768, RATE_CELLS, 2, 0};
  setBackColor(kit::kFaceColor);
  load();
  if (setupDeviceOpen) request_ = std::make_unique<ip1577Request>(setupDevice, static_cast<std::uint8_t>(currentAdapter));

  tips_ = new zToolTipCtrl(this);
  tips_->setTips({{IDC_I1577_ENABLE, "Enables 1577"},
                  {IDC_I1577_IP, "Address of 1577 Client"},
                  {IDC_I1577_MORE_CLIENTS, "Enter additional addresses"},
                  {IDC_I1577_LINE_RATE, "Click to set to Line Rate"},
                  {IDC_I1577_ARP_ENABLE, "Enables ARP Server"},
                  {IDC_I1577_ARP_IP, "Address of ARP Server"},
                  {IDC_I1577_MORE_SERVERS, "Enter Additional Addresses"},
                  {IDC_I1577_ADD, "Add New PVC"},
                  {IDC_I1577_MODIFY, "Modify Selected PVC"},
                  {IDC_I1577_DELETE, "Delete Selected PVC"}});

  tabs_ = new zTabCtrl(this, IDC_I1577_TABS);
  char caption[16];
  std::snprintf(caption, sizeof caption, "Client %d", 1);
  tabs_->addTab(caption, 1);
  tabs_->on_select = [this] { onTabChange(); };

  buildControls();
  updateEnables();
  selectedRow_ = 0;
  fill();
  for (zCheckBox* b : {enableBox_, pvcOnlyBox_}) b->on_click = [this] { updateEnables(); };
  arpEnableBox_->on_click = [this] { onArpServerEnableClick(); };
  tabs_->selectId(1);
  moreClients_->hide();
  onUnitClick(false);
  lineRateButton_->setCheck(rate_.cells == board().lineRate.cells);
  untouched_ = xferBuffers.ip1577;
  derive(untouched_);
}

DConfigDlgI1577PG::~DConfigDlgI1577PG() = default;

void DConfigDlgI1577PG::buildControls() {
  for (int id : {IDC_I1577_GROUP, IDC_I1577_ARP_GROUP}) new zGroupBox3d(this, id);
  for (int id : {IDC_I1577_IP_LABEL, IDC_I1577_MASK_LABEL, IDC_I1577_RATE_LABEL, IDC_I1577_ARP_IP_LABEL,
                 IDC_I1577_PREFIX_LABEL, IDC_I1577_ESI_LABEL})
    new zStaticText(this, id);
  auto* pvcLabel = new zStaticText(this, IDC_I1577_PVC_LABEL);
  pvcLabel->setBackColor(kit::kFaceColor);
  pvcLabel->setTextColor(kBlack);

  enableBox_ = new zCheckBox(this, IDC_I1577_ENABLE, &enable_);
  pvcOnlyBox_ = new zCheckBox(this, IDC_I1577_PVC_ONLY, &pvcOnly_);
  clientIpEdit_ = new zEditBase(this, IDC_I1577_IP, &clientIpText_);
  maskEdit_ = new zEditBase(this, IDC_I1577_MASK, &maskText_);
  for (zEditBase* e : {clientIpEdit_, maskEdit_}) {
    e->setTextLimit(15);  // the longest dotted address; the record holds 17
    e->load();
    e->setBackColor(kit::kFaceColor);
    e->setTextColor(kBlack);
  }
  moreClients_ = new zPushButton(this, IDC_I1577_MORE_CLIENTS);
  lineRateButton_ = new zBitmapButton(this, IDC_I1577_LINE_RATE, IDB_I1577_LINE_RATE);
  rateEdit_ = new zUnsignedIntEdit(this, IDC_I1577_RATE, &shown_, "#########", FMT_NO_LITERALS);
  unitButton_ = new zPushButton(this, IDC_I1577_UNIT);
  arpEnableBox_ = new zCheckBox(this, IDC_I1577_ARP_ENABLE, &arpServerEnable_);
  arpIpEdit_ = new zStringEdit(this, IDC_I1577_ARP_IP, &arpIpText_, picture::kIp, FMT_PLACEHOLDERS);
  const std::uint32_t hexStyle = FMT_PLACEHOLDERS | FMT_ALL_FILLED | FMT_NO_LITERALS;
  prefixEdit_ = new zStringEdit(this, IDC_I1577_PREFIX, &prefixText_, picture::kPrefix, hexStyle);
  esiEdit_ = new zStringEdit(this, IDC_I1577_ESI, &esiText_, picture::kEsi, hexStyle);
  for (zEditBase* e : {static_cast<zEditBase*>(arpIpEdit_), static_cast<zEditBase*>(prefixEdit_),
                       static_cast<zEditBase*>(esiEdit_)}) {
    e->setBackColor(kWhite);
    e->setTextColor(kBlack);
  }
  rateEdit_->setTextColor(kBlack);
  new zPushButton(this, IDC_I1577_MORE_SERVERS);

  grid_ = new I1577PGPvcTBL(this, IDC_I1577_PVC_GRID);
  grid_->on_select = [this] { onPvcSelect(); };
  grid_->on_range_select = [this] { onPvcSelect(); };
  new zBitmapButton(this, IDC_I1577_ADD, IDB_I1577_ADD);
  new zBitmapButton(this, IDC_I1577_MODIFY, IDB_I1577_MODIFY);
  new zBitmapButton(this, IDC_I1577_DELETE, IDB_I1577_DELETE);

  rateEdit_->on_change = [this] { onRateUpdate(); };
  rateEdit_->on_focus_lost = [this] { onRateLeave(); };
  arpIpEdit_->on_focus_lost = [this] { onIpChange(); };
  // The client's address and mask are checked as the server's address is:
  // an octet above 255 is refused where it is typed, never saved as 0 unseen.
  for (zEditBase* e : {clientIpEdit_, maskEdit_}) e->on_focus_lost = [this, e] { checkIp(*e); };
  setCommandHandler(IDC_I1577_LINE_RATE, [this] { onLineRate(); return 1; });
  setCommandHandler(IDC_I1577_UNIT, [this] { onUnitClick(true); return 1; });
  setCommandHandler(IDC_I1577_MORE_CLIENTS, [this] { onMoreClients(); return 1; });
  setCommandHandler(IDC_I1577_MORE_SERVERS, [this] { onMoreArpServers(); return 1; });
  setCommandHandler(IDC_I1577_ADD, [this] { onAddPvc(); return 1; });
  setCommandHandler(IDC_I1577_MODIFY, [this] { onModifyPvc(); return 1; });
  setCommandHandler(IDC_I1577_DELETE, [this] { onDeletePvc(); return 1; });
}

void DConfigDlgI1577PG::load() {
  const IP1577XferBuffer& x = xferBuffers.ip1577;
  enable_ = x.enabled;
  pvcOnly_ = x.pvcOnly;
  arpServerEnable_ = x.arpServerIsLocal;
  prefixText_ = x.serverPrefix[0].str();
  esiText_ = x.serverEsiSel[0].str();
  arpIpText_ = editIp(x.serverIp[0].str());
  clientIpText_ = editIp(x.clientAddr[0].str());
  maskText_ = editIp(x.clientMask[0].str());
  rate_.unit = x.Rate_Units.u[0];
  rate_.cells = x.traffic.PCR < kMinCells ? kMinCells : x.traffic.PCR;
  rate_.kind = board().phy_type;
  shown_ = rate_.toUnit(rate_.cells, rate_.unit, rate_.kind);
  unit_ = rate_.unit;
}

void DConfigDlgI1577PG::store() {
  IP1577XferBuffer& x = xferBuffers.ip1577;
  IP1577XferBuffer edited = x;
  derive(edited);
  storeChanged(x, edited, untouched_, PAGE_FIELD(enabled), PAGE_FIELD(pvcOnly), PAGE_FIELD(serverPrefix[0]),
               PAGE_FIELD(serverEsiSel[0]), PAGE_FIELD(serverIp[0]), PAGE_FIELD(clientAddr[0]),
               PAGE_FIELD(clientMask[0]), PAGE_FIELD(traffic.Srv_Cls), PAGE_FIELD(traffic.PCR),
               PAGE_FIELD(traffic.MCR), PAGE_FIELD(traffic.ICR), PAGE_FIELD(Rate_Units.u[0]),
               PAGE_FIELD(Rate_Units.u[1]), PAGE_FIELD(Rate_Units.u[2]));
}

void DConfigDlgI1577PG::derive(IP1577XferBuffer& x) {
  // The ARP-server-is-local flag is not stored: it follows from the addresses.
  x.enabled = enableBox_->check() ? 1 : 0;
  x.pvcOnly = pvcOnlyBox_->check() ? 1 : 0;
  clientIpEdit_->store();
  maskEdit_->store();
  arpIpEdit_->store();
  prefixEdit_->store();
  esiEdit_->store();
  x.serverPrefix[0] = prefixText_;
  x.serverEsiSel[0] = esiText_;
  x.serverIp[0] = plainIp(arpIpText_);
  x.clientAddr[0] = plainIp(clientIpText_);
  x.clientMask[0] = plainIp(maskText_);
  x.traffic.Srv_Cls = 3;  // UBR
  x.traffic.PCR = rate_.cells;
  x.traffic.MCR = 0;
  x.traffic.ICR = rate_.cells;
  for (int i = 0; i < 3; ++i) x.Rate_Units.u[i] = static_cast<std::uint8_t>(rate_.unit);
}

void DConfigDlgI1577PG::enableArpServerItems(bool on) {
  enableItems(kArpServerItems, on);
}

void DConfigDlgI1577PG::updateEnables() {
  if (!enableBox_->check()) {
    enableItems(kClientItems, false);
    enableItems(kSvcItems, false);
    enableArpServerItems(false);
    return;
  }
  enableItems(kClientItems, true);
  if (pvcOnlyBox_->check()) {
    enableItems(kSvcItems, false);
    enableArpServerItems(false);
  } else {
    enableItems(kSvcItems, true);
    enableArpServerItems(!arpEnableBox_->check());
  }
}

void DConfigDlgI1577PG::onArpServerEnableClick() {
  if (arpEnableBox_->check()) {
    // The client is its own server: what the edit held is kept for later,
    // and the client's address is what OK stores as the server's.
    arpIpEdit_->store();
    arpIpEdit_->setText(xferBuffers.ip1577.clientAddr[0].str());
    enableArpServerItems(false);
  } else {
    enableItems({IDC_I1577_ARP_IP_LABEL, IDC_I1577_ARP_IP}, true);
    arpIpEdit_->load();
    enableItems({IDC_I1577_PREFIX_LABEL, IDC_I1577_PREFIX, IDC_I1577_ESI_LABEL, IDC_I1577_ESI,
                 IDC_I1577_MORE_SERVERS},
                true);
  }
}

// ------------------------------------------------------------------- rate

void DConfigDlgI1577PG::onRateUpdate() {
  if (rate_.guard) return;  // the page rewriting its own field
  cellRate maximum = board().lineRate;
  clampRateEdit(rate_, *rateEdit_, shown_, nullptr, maximum, "Maximum Line Rate is ", nullptr,
                "Minimum Rate is Zero");
  lineRateButton_->setCheck(rate_.cells == maximum.cells);
}

void DConfigDlgI1577PG::onRateLeave() {
  if (rate_.guard) return;
  cellRate maximum = board().lineRate;
  cellRate minimum = board().lineRate;
  minimum.cells = kMinCells;
  minimum.toUnit(minimum.cells, minimum.unit, minimum.kind);
  clampRateEdit(rate_, *rateEdit_, shown_, nullptr, maximum, "Maximum Line Rate is ", &minimum,
                "Minimum Rate allowed is ");
  lineRateButton_->setCheck(rate_.cells == maximum.cells);
}

void DConfigDlgI1577PG::onLineRate() {
  rate_.cells = board().lineRate.cells;
  onUnitClick(false);
  lineRateButton_->setCheck(true);
}

void DConfigDlgI1577PG::onUnitClick(bool advance) {
  if (advance) unit_ = (unit_ + 1) % 4;
  unitButton_->setText(kUnitCaptions[unit_ & 3]);
  // Only the way the rate is shown changes, never its cells.
  rate_.guard = 1;
  rate_.unit = unit_;
  shown_ = rate_.toUnit(rate_.cells, rate_.unit, rate_.kind);
  rateEdit_->load();
  rateEdit_->repaint();
  rate_.guard = 0;
}

// -------------------------------------------------------- ATMARP servers

void DConfigDlgI1577PG::onIpChange() { checkIp(*arpIpEdit_); }

void DConfigDlgI1577PG::checkIp(zEditBase& edit) {
  IpFieldAdapter field(edit);
  ipv4Address address;
  address.checkEdit(field, handle());
}

bool DConfigDlgI1577PG::storable(bool tell) {
  // An octet above 255 would be stored as 0: the address is refused instead.
  for (zEditBase* e : {clientIpEdit_, maskEdit_, static_cast<zEditBase*>(arpIpEdit_)})
    if (e->isEnabled() && !ipFieldStorable(*e, handle(), tell)) return false;
  return DConfigPage::storable(tell);
}

void DConfigDlgI1577PG::onMoreArpServers() {
  prefixEdit_->store();
  esiEdit_->store();
  arpIpEdit_->store();
  IP1577XferBuffer& x = xferBuffers.ip1577;
  x.serverPrefix[0] = prefixText_;
  x.serverEsiSel[0] = esiText_;
  x.serverIp[0] = plainIp(arpIpText_);
  bool accepted = false;
  {
    DArpServersDlg dlg(this);
    accepted = dlg.modal() == 1;
  }
  if (accepted) {
    prefixText_ = x.serverPrefix[0].str();
    esiText_ = x.serverEsiSel[0].str();
    arpIpText_ = editIp(x.serverIp[0].str());
    for (zEditBase* e : {static_cast<zEditBase*>(prefixEdit_), static_cast<zEditBase*>(esiEdit_),
                         static_cast<zEditBase*>(arpIpEdit_)})
      e->load();
    repaint();
    enable();
  } else {
    refocus();
  }
}

void DConfigDlgI1577PG::onMoreClients() {
  {
    DIpClientDLG dlg(this);
    dlg.modal();
  }
  enable();
}

// ------------------------------------------------------------------ PVCs

void DConfigDlgI1577PG::fill() {
  grid_->fill(xferBuffers.ip1577.pvcs);
  // The grid selects its first row as it fills; read it again in case the
  // current cell did not move.
  onPvcSelect();
}

void DConfigDlgI1577PG::onPvcSelect() { selectedRow_ = grid_->currentCell().row; }

void DConfigDlgI1577PG::refocus() {
  enable();
  setFocus();
}

bool DConfigDlgI1577PG::staticOnly(const char* what) {
  const std::string text =
      std::string("Unable to Dynamically ") + what + " PVC\nDo you still want to modify Static Configuration?";
  return MessageBoxA(handle(), text.c_str(), "PVC Error", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void DConfigDlgI1577PG::onAddPvc() {
  AtmRoutedPvc& rec = ipPvcEditRecord;
  rec.VC = static_cast<std::uint16_t>(rec.VC + 1);
  if (rec.VC >= board().max_vc) rec.VC = 32;
  rec.traffic.PCR = board().lineRate.cells;
  bool accepted = false;
  {
    DIpPvcDLG dlg(this);
    accepted = dlg.modal() == 1;
  }
  if (!accepted) {
    rec.VC = static_cast<std::uint16_t>(rec.VC - 1);
    refocus();
    return;
  }
  // An add counts as done when the driver took it; otherwise the user says
  // whether the list keeps it as configuration only.
  const bool done = request_ && addTaken(*request_, rec);
  if (done || staticOnly("Add")) {
    xferBuffers.ip1577.pvcs.append(rec);
    fill();
  }
  refocus();
}

void DConfigDlgI1577PG::onModifyPvc() {
  RoutedPvcList& pvcs = xferBuffers.ip1577.pvcs;
  if (selectedRow_ < 1 || static_cast<std::size_t>(selectedRow_) > pvcs.entries()) return;
  AtmRoutedPvc& entry = pvcs.at(static_cast<std::size_t>(selectedRow_ - 1));
  AtmRoutedPvc& rec = ipPvcEditRecord;
  copyPvcFields(entry, rec);
  if (rec.traffic.PCR == 0) rec.traffic.PCR = board().lineRate.cells;
  if (rec.traffic.PCR < kMinCells) rec.traffic.PCR = kMinCells;
  bool accepted = false;
  {
    DIpPvcDLG dlg(this);
    accepted = dlg.modal() == 1;
  }
  if (!accepted) {
    refocus();
    return;
  }
  bool done = false;
  bool oldRemoved = false;  // the driver ran the old entry and no longer does
  if (request_) {
    // The driver's entry goes by its old values, whatever the send answered.
    request_->deletePvc(entry);
    const std::uint16_t status = request_->header()->resp_status;
    oldRemoved = status == DAI_SUCCESS;
    if (deleteDone(status)) done = addTaken(*request_, rec);
  }
  if (done || staticOnly("Modify")) {
    copyPvcFields(rec, entry);
    fill();
  } else if (oldRemoved && !addTaken(*request_, entry)) {
    // Put back as it ran; one the driver refuses again runs nowhere, so the
    // list no longer claims it.
    tellPvcNotRestored(entry.VC);
    pvcs.removeAt(static_cast<std::size_t>(selectedRow_ - 1));
    fill();
  }
  refocus();
}

void DConfigDlgI1577PG::onDeletePvc() {
  RoutedPvcList& pvcs = xferBuffers.ip1577.pvcs;
  if (selectedRow_ < 1 || static_cast<std::size_t>(selectedRow_) > pvcs.entries()) return;
  const std::size_t index = static_cast<std::size_t>(selectedRow_ - 1);
  bool done = false;
  if (request_) {
    request_->deletePvc(pvcs.at(index));
    done = deleteDone(request_->header()->resp_status);
  }
  if (done || staticOnly("Delete")) {
    pvcs.removeAt(index);
    fill();
  }
}
