// The classical-IP PVC dialog: load from and store into ipPvcEditRecord,
// the VCI and rate limits, the rate's display unit and the ABR refusal.
#include "applet/setup/dialogs/ip_pvc_dlg.h"

#include "applet/model/xfer_buffers.h"
#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/widgets/fields/formatted_edit.h"
#include "applet/widgets/fields/pictures.h"
#include "applet/widgets/fields/limit_checks.h"
#include "applet/setup/dialogs/pvc_edit_records.h"
#include "applet/base/addr_text.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/controls.h"
#include "platform/kit/tooltip.h"
#include "platform/win32/msgbox.h"


namespace {
constexpr zColor kWhite{255, 255, 255}, kBlack{0, 0, 0};
// This is the lowest peak rate, in cells per second, that the dialog holds when it loads or when
// the rate field is left. While typing there is no lower bound.
constexpr std::uint32_t kMinCells = 1454;
// These are indexes into the service list after CBR and VBR are removed: 0 is ABR and 1 is UBR.
// The record's Srv_Cls is this index plus 2.
constexpr int kAbr = 0, kUbr = 1;
// The captions are indexed by unit number 0 to 3, the same order in which onUnitClick cycles.
constexpr const char* kUnitCaptions[4] = {"bits/s", "Cells/s", "Kb/s", "Mb/s"};

const BoardInfo& board() { return xferBuffers.phy.boardInfo; }

}  // namespace

// The order matters. Controls must exist before load() calls their own load. onUnitClick(false)
// then sets the unit caption and redisplays the rate without advancing. shownYet_ becomes true
// last, so the VCI change that load causes runs no check and no box appears during construction.
DIpPvcDLG::DIpPvcDLG(zWindow* parent, int resourceId) : zFormDialog(parent, resourceId) {
  setBackColor(kit::kFaceColor);
  tips_ = new zToolTipCtrl(this);
  tips_->setTips({{IDC_LINE_RATE, "Click to set to Line Rate"}});
  buildControls();
  load();
  onUnitClick(false);
  centre();
  show();
  shownYet_ = true;
}

DIpPvcDLG::~DIpPvcDLG() = default;

void DIpPvcDLG::buildControls() {
  auto* label = new zStaticText(this, IDC_IP_LABEL);
  label->setBackColor(kit::kFaceColor);
  new zStaticText(this, IDC_SERVICE_LABEL);
  new zStaticText(this, IDC_IP_RATE_LABEL);
  new zGroupBox(this, IDC_ENCAP_GROUP);
  ipEdit_ = new zStringEdit(this, IDC_IP_ADDRESS, &ipText_, picture::kIp, FMT_PLACEHOLDERS);
  vciEdit_ = new zUnsignedIntEdit(this, IDC_VCI, &vci_, "####", 0);
  service_ = new zComboBoxStatic(this, IDC_SERVICE, &serviceIndex_);
  service_->addResStrings(IDR_IP_SERVICES);
  service_->remove(0);  // "CBR"
  service_->remove(0);  // "VBR"
  lineRateButton_ = new zBitmapButton(this, IDC_LINE_RATE, IDB_IP_LINE_RATE);
  rateEdit_ = new zUnsignedIntEdit(this, IDC_IP_RATE, &shown_, "#########", FMT_NO_LITERALS);
  unitButton_ = new zPushButton(this, IDC_RATE_UNIT);
  new zRadioButton(this, IDC_LLC_SNAP);
  new zRadioButton(this, IDC_NULL_ENCAP);
  encap_ = new zRadioController(this, {IDC_LLC_SNAP, IDC_NULL_ENCAP}, &encapButton_);
  new zBitmapButton(this, IDC_DLG_OK, IDB_IP_OK);
  new zBitmapButton(this, IDC_DLG_CANCEL, IDB_IP_CANCEL);
  setCancelItem(IDC_DLG_CANCEL);
  for (zEditBase* e : {static_cast<zEditBase*>(ipEdit_), static_cast<zEditBase*>(vciEdit_),
                       static_cast<zEditBase*>(rateEdit_)}) {
    e->setBackColor(kWhite);
    e->setTextColor(kBlack);
  }

  ipEdit_->on_focus_lost = [this] { onIpChange(); };
  vciEdit_->on_change = [this] { onVciUpdate(); };
  service_->on_select = [this] { onServiceChange(); };
  rateEdit_->on_change = [this] { onRateUpdate(); };
  rateEdit_->on_focus_lost = [this] { onRateLeave(); };
  setCommandHandler(IDC_LINE_RATE, [this] { onLineRate(); return 1; });
  setCommandHandler(IDC_RATE_UNIT, [this] { onUnitClick(true); return 1; });
  setCommandHandler(IDC_DLG_OK, [this] { onOk(); return 1; });
  setCommandHandler(IDC_DLG_CANCEL, [this] { onCancel(); return 1; });
}

void DIpPvcDLG::load() {
  AtmRoutedPvc& rec = ipPvcEditRecord;
  ipv4Address address = rec.Addr;  // formatting writes the address's text: keep the record's
  ipText_ = address.toText();
  ipEdit_->load();
  vci_ = rec.VC;
  vciEdit_->load();
  // Srv_Cls 2 maps to index 0 (ABR) and 3 maps to index 1 (UBR); store adds the 2 back.
  serviceIndex_ = rec.traffic.Srv_Cls - 2;
  service_->load();

  const std::uint32_t line = board().lineRate.cells;
  rate_.unit = rec.Rate_Units.u[0];
  rate_.cells = rec.traffic.PCR;
  // An unset (0) or excessive rate becomes the line rate, then anything under kMinCells is raised.
  // PCR 0 or 999999 gives 352768 on the test board, 12 gives 1454, and 40000 stays 40000.
  if (rate_.cells == 0 || rate_.cells > line) rate_.cells = line;
  if (rate_.cells < kMinCells) rate_.cells = kMinCells;
  rate_.kind = board().phy_type;
  shown_ = rate_.toUnit(rate_.cells, rate_.unit, rate_.kind);
  unit_ = rate_.unit;
  // guard is 1 only across the dialog's own reload of the rate field and is reset straight after.
  rate_.guard = 1;
  rateEdit_->load();
  rate_.guard = 0;
  // The button shows pressed exactly when the loaded rate is the line rate.
  lineRateButton_->setCheck(rate_.cells == line);

  // Encap 1 selects LLC/SNAP and any other value selects null encapsulation; store writes back
  // only 1 or 0.
  encapButton_ = rec.Encap == 1 ? IDC_LLC_SNAP : IDC_NULL_ENCAP;
  encap_->load();
}

void DIpPvcDLG::store() {
  AtmRoutedPvc& rec = ipPvcEditRecord;
  // Each edit's store copies its text into the bound variable before the record reads that
  // variable.
  ipEdit_->store();
  rec.Addr.parseFrom(ipText_);
  vciEdit_->store();
  rec.VC = static_cast<std::uint16_t>(vci_);
  service_->store();
  rec.traffic.Srv_Cls = serviceIndex_ + 2;
  // The rate comes from rate_.cells, not from shown_. A unit change alone therefore stores the
  // same cells: 100000 stays 100000 after switching to Mb/s.
  rec.traffic.PCR = rate_.cells;
  // The one display unit is written into the first three unit bytes; the fourth keeps whatever the
  // record held.
  for (int i = 0; i < 3; ++i) rec.Rate_Units.u[i] = static_cast<std::uint8_t>(unit_);
  encap_->store();
  rec.Encap = encapButton_ == IDC_LLC_SNAP ? 1 : 0;
}

void DIpPvcDLG::onIpChange() {
  IpFieldAdapter field(*ipEdit_);
  ipv4Address address;
  address.checkEdit(field, handle());
}

void DIpPvcDLG::onVciUpdate() {
  if (!shownYet_) return;
  // The dialog's kind pair (1, 2); the VCI is of kind 1, a number.
  clampNumberEdit({1, 2}, 1, *vciEdit_, ClampBound{&vci_, nullptr}, static_cast<std::uint32_t>(board().max_vc) - 1, 0,
                  1, "Maximum value allowed is ", "Minimum value allowed is ");
}

void DIpPvcDLG::onServiceChange() {
  // Any choice other than UBR, which means ABR here, on a board without ABR support is put back to
  // UBR before the warning shows.
  if (service_->selection() != kUbr && board().abrCapable == 0) {
    service_->select(kUbr);
    MessageBoxA(handle(), "This Adapter does not support ABR", "Notice", MB_OK | MB_ICONWARNING);
  }
}

void DIpPvcDLG::onRateUpdate() {
  cellRate maximum = board().lineRate;
  // While typing only the line rate bounds the value. Passing a null minimum lets 100 stand until
  // the field is left.
  clampRateEdit(rate_, *rateEdit_, shown_, nullptr, maximum, "Maximum Line Rate is ", nullptr, "Minimum Rate is Zero");
  lineRateButton_->setCheck(rate_.cells == maximum.cells);
}

void DIpPvcDLG::onRateLeave() {
  cellRate maximum = board().lineRate;
  // The minimum starts as a copy of the line rate, so it carries the board's unit and kind; only
  // its cell count is replaced with kMinCells.
  cellRate minimum = board().lineRate;
  minimum.cells = kMinCells;
  minimum.toUnit(minimum.cells, minimum.unit, minimum.kind);
  clampRateEdit(rate_, *rateEdit_, shown_, nullptr, maximum, "Maximum Line Rate is ", &minimum, "Minimum Rate allowed is ");
  // The button is set after every check because the check may have changed rate_.cells.
  lineRateButton_->setCheck(rate_.cells == maximum.cells);
}

void DIpPvcDLG::onLineRate() {
  rate_.cells = board().lineRate.cells;
  // The cells are set first; onUnitClick(false) then redisplays them in the current unit without
  // moving to the next one.
  onUnitClick(false);
  lineRateButton_->setCheck(true);
}

void DIpPvcDLG::onUnitClick(bool advance) {
  // The unit cycles 0→1→2→3→0. Two clicks from Cells/s (1) reach Mb/s (3), where 100000 cells on
  // the test board show as 44.
  if (advance) unit_ = (unit_ + 1) % 4;
  unitButton_->setText(kUnitCaptions[unit_ & 3]);
  rate_.guard = 1;
  rate_.unit = unit_;
  // Only the shown value is recomputed; rate_.cells is untouched, so switching units never changes
  // the stored rate.
  shown_ = rate_.toUnit(rate_.cells, unit_, rate_.kind);
  rateEdit_->load();
  rateEdit_->repaint();
  rate_.guard = 0;
}

void DIpPvcDLG::onOk() {
  // The address is checked where it is left; OK pressed with the focus
  // still in it checks it too, rather than store it cut to what fits.
  if (!ipFieldStorable(*ipEdit_, handle())) return;
  // The record is written only on this path, so Cancel leaves ipPvcEditRecord exactly as it was.
  store();
  endDlg(1);
}

void DIpPvcDLG::onCancel() { endDlg(0); }
