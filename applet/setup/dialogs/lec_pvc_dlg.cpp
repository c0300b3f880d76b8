// The LEC PVC dialog: load from and store into lecPvcEditRecord, the rate
// fields with their units and limits, the ABR rule and the ABR defaults.
// Divisions: tables; construction; load and store; rates; ABR; buttons.
#include "applet/setup/dialogs/lec_pvc_dlg.h"

#include <cstdio>
#include <iterator>
#include <utility>

#include "applet/model/xfer_buffers.h"
#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/widgets/fields/formatted_edit.h"
#include "applet/widgets/fields/pictures.h"
#include "applet/widgets/fields/limit_checks.h"
#include "applet/setup/dialogs/pvc_edit_records.h"
#include "applet/base/addr_text.h"
#include "applet/base/applet_log.h"
#include "applet/widgets/my_controls.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/controls.h"
#include "platform/kit/tooltip.h"
#include "platform/win32/msgbox.h"


// ---------------------------------------------------------------- tables
namespace {
constexpr zColor kWhite{255, 255, 255};
// This is the upper limit for TBE and FRTT, and the value Use Defaults writes into both.
constexpr unsigned kMaxAbrNumber = 16777215;
// This is the lowest PCR held on load and on leaving the PCR field; MCR and ICR are bounded by PCR
// and MCR instead.
constexpr std::uint32_t kMinCells = 1454;
constexpr const char* kUnitCaptions[4] = {"bits/s", "Cells/s", "Kb/s", "Mb/s"};
// The captions are indexed by mode. Index 0 is empty, and the constructor sets a caption only for
// modes SVC_DEFAULTS through MODIFY_PVC.
constexpr const char* kCaptions[4] = {"", "LEC Default Settings", "Add PVC Settings", "Modify PVC Settings"};

constexpr int kLabels[] = {IDC_LEC_MAC_LABEL, IDC_LEC_VCI_LABEL, IDC_LEC_RATE_LABEL, IDC_SERVICE_LABEL,
                           IDC_LEC_MCR_LABEL, IDC_LEC_ICR_LABEL, IDC_LEC_TBE_LABEL, IDC_LEC_TBE_UNIT,
                           IDC_LEC_FRTT_LABEL, IDC_LEC_FRTT_UNIT, IDC_LEC_RULE, IDC_LEC_NRM_LABEL,
                           IDC_LEC_NRM_UNIT, IDC_LEC_TRM_LABEL, IDC_LEC_TRM_UNIT, IDC_LEC_ADTF_LABEL,
                           IDC_LEC_CDF_LABEL, IDC_LEC_RIF_LABEL, IDC_LEC_RDF_LABEL};

// The "ABR Parameters" group and everything in it.
constexpr int kAbrGroup[] = {IDC_LEC_ABR_GROUP, IDC_LEC_MCR_LABEL, IDC_LEC_MCR, IDC_LEC_MCR_UNIT,
                             IDC_LEC_ICR_LABEL, IDC_LEC_ICR, IDC_LEC_ICR_UNIT, IDC_LEC_TBE_LABEL,
                             IDC_LEC_TBE, IDC_LEC_TBE_UNIT, IDC_LEC_FRTT_LABEL, IDC_LEC_FRTT,
                             IDC_LEC_FRTT_UNIT, IDC_LEC_NRM_LABEL, IDC_LEC_NRM, IDC_LEC_NRM_UNIT,
                             IDC_LEC_TRM_LABEL, IDC_LEC_TRM, IDC_LEC_TRM_UNIT, IDC_LEC_ADTF_LABEL,
                             IDC_LEC_ADTF, IDC_LEC_CDF_LABEL, IDC_LEC_CDF, IDC_LEC_RIF_LABEL,
                             IDC_LEC_RIF, IDC_LEC_RDF_LABEL, IDC_LEC_RDF, IDC_LEC_DEFAULTS};

// What the client's SVC defaults (mode 1) neither show nor change.
constexpr int kPvcOnlyItems[] = {IDC_LEC_DEFAULT, IDC_LEC_BROADCAST, IDC_ENCAP_GROUP, IDC_LLC_SNAP,
                                 IDC_NULL_ENCAP, IDC_LEC_VCI_LABEL, IDC_VCI, IDC_SERVICE_LABEL, IDC_SERVICE};

// The five ABR lists: item, RCDATA list, index after Use Defaults.
struct AbrList {
  int id, rcdata, factory;
};
// The third value is the list index that Use Defaults selects for that parameter.
constexpr AbrList kAbrLists[5] = {{IDC_LEC_NRM, IDR_NRM_LIST, 4},
                                  {IDC_LEC_TRM, IDR_TRM_LIST, 7},
                                  {IDC_LEC_CDF, IDR_CDF_LIST, 3},
                                  {IDC_LEC_RIF, IDR_RIF_LIST, 15},
                                  {IDC_LEC_RDF, IDR_RDF_LIST, 11}};

const std::pair<int, std::string> kTips[] = {
    {IDC_VCI, "Virtual Channel Index"},
    {IDC_LINE_RATE, "Click to set to Line Rate"},
    {IDC_LEC_PCR, "Enter Peak Cell Rate"},
    {IDC_RATE_UNIT, "Click to change units"},
    {IDC_LEC_MCR_UNIT, "Click to change units"},
    {IDC_LEC_ICR_UNIT, "Click to change units"},
    {IDC_SERVICE, "Type of Service"},
    {IDC_LEC_DEFAULT, "Make this the Default PVC for this LEC"},
    {IDC_LEC_MCR, "Minimum Cell Rate"},
    {IDC_LEC_ICR, "Initial Cell Rate"},
    {IDC_LEC_TBE, "Transient Buffer Exposure"},
    {IDC_LEC_FRTT, "Fixed Round Trip Time"},
    {IDC_LEC_NRM, "Max Number of cells for each forward RM Cell"},
    {IDC_LEC_TRM, "Time between forward RM cells (milli secs)"},
    {IDC_LEC_ADTF, "ACR Decrease Time Factor (secs)"},
    {IDC_LEC_CDF, "Cutoff Decrease Factor"},
    {IDC_LEC_RIF, "Rate Increment Factor"},
    {IDC_LEC_RDF, "Rate Decrement Factor"},
    {IDC_LEC_DEFAULTS, "Click to set ABR Parameters to Factory Defaults"},
};

const BoardInfo& board() { return xferBuffers.phy.boardInfo; }

// The number check's kinds: a plain number (1) or the digits of a text (2).
constexpr std::pair<std::int32_t, std::int32_t> kKinds{1, 2};
// This runs the number check as kind 1 with divisor 1 and the dialog's usual messages. value
// points at the previous number, which goes back into the field when the typed one is out of
// bounds.
void checkNumber(zEditBase& field, const std::uint32_t* value, std::uint32_t maximum, std::uint32_t minimum) {
  clampNumberEdit(kKinds, 1, field, ClampBound{value, nullptr}, maximum, minimum, 1, "Maximum value allowed is ",
                  "Minimum value allowed is ");
}

// Hundredths are shown as fixed point: 50 becomes "0.50", 1023 becomes "10.23" and 5 becomes
// "0.05".
std::string hundredths(unsigned v) {
  char out[24];
  std::snprintf(out, sizeof out, "%d.%02d", static_cast<int>(v / 100), static_cast<int>(v % 100));
  return out;
}
}  // namespace

// ---------------------------------------------------------- construction
DLecPvcDLG::DLecPvcDLG(zWindow* parent, int mode, int pvcOnly, int v2)
    : zFormDialog(parent, kResource), mode_(mode), notV2_(v2 == 0), pvcOnly_(pvcOnly) {
  // Every rate starts from the same default before load overwrites its cells, unit and kind.
  for (cellRate& r : rates_) r = cellRate{352768, 352768, RATE_CELLS, 2, 0};
  // load fills only the bound variables and rates_, so it runs before any control exists. The
  // controls built afterwards copy these values in through their own load calls.
  load();
  if (mode_ >= SVC_DEFAULTS && mode_ <= MODIFY_PVC) setCaption(kCaptions[mode_]);
  setBackColor(kit::kFaceColor);
  tips_ = new zToolTipCtrl(this);
  tips_->setTips({std::begin(kTips), std::end(kTips)});
  buildControls();
  fillLists();
  hideForMode();
  // The unit captions follow the units just loaded, and showRate puts each rate into its field in
  // that unit.
  for (int r = PCR; r <= ICR; ++r) {
    unitButtons_[r]->setText(kUnitCaptions[rates_[r].unit & 3]);
    showRate(static_cast<Rate>(r));
  }
  bindHandlers();
  // This runs after the handlers are bound, with the loaded service. It can show the ABR Notice
  // during construction and it sets whether the ABR group is enabled.
  applyAbrRule();
  lineRateButton_->setCheck(rates_[PCR].cells == board().lineRate.cells);
  centre();
  show();
}

DLecPvcDLG::~DLecPvcDLG() = default;

void DLecPvcDLG::buildControls() {
  for (int id : kLabels) new zStaticText(this, id);
  // Labels are created first and coloured in a second pass through control(id).
  for (int id : kLabels) control(id)->setBackColor(kit::kFaceColor);
  new zGroupBox(this, IDC_ENCAP_GROUP);
  new zGroupBox(this, IDC_LEC_ABR_GROUP);
  macEdit_ = new zStringEdit(this, IDC_LEC_MAC, &macText_, picture::kMac, FMT_PLACEHOLDERS);
  // A read-only copy bound to the same macText_. hideForMode shows it instead of the editable MAC
  // in SVC_DEFAULTS mode.
  macShown_ = new myEdit(this, IDC_LEC_MAC_SHOWN, &macText_);
  macShown_->setReadOnly(true);
  macShown_->setTextLimit(30);
  macShown_->setBackColor(kit::kFaceColor);
  vciEdit_ = new zUnsignedIntEdit(this, IDC_VCI, &vci_, "####", 0);
  lineRateButton_ = new zBitmapButton(this, IDC_LINE_RATE, IDB_LEC_LINE_RATE);
  const int rateIds[3] = {IDC_LEC_PCR, IDC_LEC_MCR, IDC_LEC_ICR};
  const int unitIds[3] = {IDC_RATE_UNIT, IDC_LEC_MCR_UNIT, IDC_LEC_ICR_UNIT};
  for (int r = PCR; r <= ICR; ++r) {
    // PCR, MCR and ICR index rateIds, unitIds, rateEdits_, unitButtons_, shown_ and rates_ alike,
    // so all these arrays must keep that order.
    rateEdits_[r] = new zUnsignedIntEdit(this, rateIds[r], &shown_[r], "#########", FMT_NO_LITERALS);
    unitButtons_[r] = new zPushButton(this, unitIds[r]);
  }
  service_ = new zComboBoxStatic(this, IDC_SERVICE, &serviceIndex_);
  new zRadioButton(this, IDC_LLC_SNAP);
  new zRadioButton(this, IDC_NULL_ENCAP);
  encap_ = new zRadioController(this, {IDC_LLC_SNAP, IDC_NULL_ENCAP}, &encapButton_);
  // The radios, check boxes and lists are loaded as they are built because load() has already set
  // encapButton_, broadcast_, default_ and the list indexes.
  encap_->load();
  broadcastBox_ = new zCheckBox(this, IDC_LEC_BROADCAST, &broadcast_);
  defaultBox_ = new zCheckBox(this, IDC_LEC_DEFAULT, &default_);
  broadcastBox_->load();
  defaultBox_->load();
  tbeEdit_ = new zUnsignedIntEdit(this, IDC_LEC_TBE, &tbe_, "#########", 0);
  frttEdit_ = new zUnsignedIntEdit(this, IDC_LEC_FRTT, &frtt_, "#########", 0);
  adtfEdit_ = new zStringEdit(this, IDC_LEC_ADTF, &adtfText_, picture::kFixedPoint, FMT_NO_LITERALS);
  // The pointers follow kAbrLists' order, so each list is bound to its own parameter.
  int* indexes[5] = {&nrm_, &trm_, &cdf_, &rif_, &rdf_};
  for (int i = 0; i < 5; ++i) abrLists_[i] = new zComboBoxStatic(this, kAbrLists[i].id, indexes[i]);
  new zPushButton(this, IDC_LEC_DEFAULTS);
  new zBitmapButton(this, IDC_DLG_OK, IDB_LEC_OK);
  new zBitmapButton(this, IDC_DLG_CANCEL, IDB_LEC_CANCEL);
  setCancelItem(IDC_DLG_CANCEL);
  zEditBase* white[] = {macEdit_, vciEdit_, rateEdits_[PCR], rateEdits_[MCR], rateEdits_[ICR],
                        tbeEdit_, frttEdit_, adtfEdit_};
  for (zEditBase* e : white) e->setBackColor(kWhite);
}

void DLecPvcDLG::fillLists() {
  service_->addResStrings(IDR_LEC_SERVICES);
  // After the two removals, index 0 is ABR and 1 is UBR, matching Srv_Cls minus 2 from load.
  service_->remove(0);  // "CBR"
  service_->remove(0);  // "VBR"
  service_->load();
  for (int i = 0; i < 5; ++i) {
    abrLists_[i]->addResStrings(kAbrLists[i].rcdata);
    abrLists_[i]->load();
  }
}

void DLecPvcDLG::hideForMode() {
  // Without pvcOnly_ the Default box is cleared and greyed. store then always writes Default 0,
  // whatever the record held.
  if (!pvcOnly_) {
    defaultBox_->setCheck(false);
    defaultBox_->disable();
  }
  // In SVC_DEFAULTS mode the MAC is shown read-only, and every PVC-only item is both disabled and
  // hidden.
  if (mode_ == SVC_DEFAULTS) {
    macEdit_->hide();
    macShown_->show();
    for (int id : kPvcOnlyItems) {
      control(id)->disable();
      control(id)->hide();
    }
  } else {
    macShown_->hide();
    macEdit_->show();
  }
}

void DLecPvcDLG::bindHandlers() {
  // The VCI limit is read once when the handlers are bound and captured by value, so it is max_vc
  // minus 1, as in the IP dialog.
  const unsigned maxVci = static_cast<unsigned>(board().max_vc) - 1;
  vciEdit_->on_change = [this, maxVci] {
    checkNumber(*vciEdit_, &vci_, maxVci, 0);
  };
  for (int r = PCR; r <= ICR; ++r) {
    auto rate = static_cast<Rate>(r);
    // While typing each rate is checked against its maximum only; the minimums apply on leaving.
    rateEdits_[r]->on_change = [this, rate] { checkRate(rate, false); };
  }
  rateEdits_[PCR]->on_focus_lost = [this] { onPcrLeave(); };
  rateEdits_[MCR]->on_focus_lost = [this] { onMcrLeave(); };
  // ICR on leave is checked against MCR as its minimum. PCR and MCR have their own leave handlers
  // that also adjust the other rates.
  rateEdits_[ICR]->on_focus_lost = [this] { checkRate(ICR, true); };
  for (zUnsignedIntEdit* e : {tbeEdit_, frttEdit_}) {
    unsigned* bound = e == tbeEdit_ ? &tbe_ : &frtt_;
    // TBE and FRTT allow 0 while typing but need at least 1 once left. The lambdas capture the
    // edit and its bound variable, not this.
    e->on_change = [e, bound] {
      checkNumber(*e, bound, kMaxAbrNumber, 0);
    };
    e->on_focus_lost = [e, bound] {
      checkNumber(*e, bound, kMaxAbrNumber, 1);
    };
  }
  adtfEdit_->on_focus_lost = [this] { onAdtfLeave(); };
  service_->on_select = [this] { applyAbrRule(); };
  setCommandHandler(IDC_LINE_RATE, [this] { onLineRate(); return 1; });
  setCommandHandler(IDC_RATE_UNIT, [this] { onUnitClick(PCR); return 1; });
  setCommandHandler(IDC_LEC_MCR_UNIT, [this] { onUnitClick(MCR); return 1; });
  setCommandHandler(IDC_LEC_ICR_UNIT, [this] { onUnitClick(ICR); return 1; });
  setCommandHandler(IDC_LEC_DEFAULTS, [this] { onUseDefaults(); return 1; });
  setCommandHandler(IDC_DLG_OK, [this] { onOk(); return 1; });
  setCommandHandler(IDC_DLG_CANCEL, [this] { endDlg(0); return 1; });
}

// -------------------------------------------------------- load and store
void DLecPvcDLG::load() {
  const AtmBridgedPvc& rec = lecPvcEditRecord;
  const trafficParams& t = rec.traffic;
  default_ = rec.Default;
  macText_ = formatMacAddress(rec.Addr.bytes);
  vci_ = rec.VC;
  serviceIndex_ = t.Srv_Cls - 2;
  encapButton_ = rec.Encap != 0 ? IDC_LLC_SNAP : IDC_NULL_ENCAP;
  broadcast_ = rec.Bcast;
  tbe_ = t.TBE;
  frtt_ = t.FRTT;
  nrm_ = t.NRM_n;
  trm_ = t.TRM_n;
  cdf_ = t.CDF_n;
  rif_ = t.RIF_n;
  rdf_ = t.RDF_n;
  // ADTF is held in hundredths and shown as fixed point through hundredths().
  adtfText_ = hundredths(t.ADTF_n);

  const std::int32_t kind = board().phy_type;
  const std::uint32_t line = board().lineRate.cells;
  cellRate& pcr = rates_[PCR];
  pcr.unit = rec.Rate_Units.u[0];
  pcr.kind = kind;
  pcr.cells = t.PCR;
  // PCR is clamped exactly as in the IP dialog: an unset or excessive value becomes the line rate,
  // and anything under 1454 is raised to 1454.
  if (pcr.cells == 0 || pcr.cells > line) pcr.cells = line;
  if (pcr.cells < kMinCells) pcr.cells = kMinCells;
  cellRate& mcr = rates_[MCR];
  mcr.unit = rec.Rate_Units.u[1];
  mcr.kind = kind;
  // MCR and ICR are capped at PCR, then ICR is raised to MCR, so MCR ≤ ICR ≤ PCR. For example PCR
  // 40000, MCR 50000 and ICR 30000 load as 40000, 40000 and 40000.
  mcr.cells = t.MCR > pcr.cells ? pcr.cells : t.MCR;
  cellRate& icr = rates_[ICR];
  icr.unit = rec.Rate_Units.u[2];
  icr.kind = kind;
  icr.cells = t.ICR > pcr.cells ? pcr.cells : t.ICR;
  if (icr.cells < mcr.cells) icr.cells = mcr.cells;
  for (int r = PCR; r <= ICR; ++r) shown_[r] = rates_[r].toUnit(rates_[r].cells, rates_[r].unit, kind);
}

void DLecPvcDLG::store() {
  AtmBridgedPvc& rec = lecPvcEditRecord;
  trafficParams& t = rec.traffic;
  // In SVC_DEFAULTS mode the MAC and VCI are hidden, so the record keeps its own values for both.
  if (mode_ != SVC_DEFAULTS) {
    macEdit_->store();
    parseMacAddress(macText_.c_str(), rec.Addr.bytes);
    vciEdit_->store();
    rec.VC = static_cast<std::uint16_t>(vci_);
  }
  encap_->store();
  rec.Encap = encapButton_ == IDC_LLC_SNAP ? 1 : 0;
  rec.Bcast = broadcastBox_->check() ? 1 : 0;
  // A greyed box is not the user's choice: it never makes a PVC the default.
  rec.Default = defaultBox_->isEnabled() && defaultBox_->check() ? 1 : 0;
  service_->store();
  t.Srv_Cls = serviceIndex_ + 2;
  // The rates come from rates_ and are stored as cells, so a unit change alone does not alter
  // them.
  t.PCR = rates_[PCR].cells;
  t.MCR = rates_[MCR].cells;
  t.ICR = rates_[ICR].cells;
  // Each rate stores its own unit in its own byte, unlike the IP dialog's single shared unit.
  for (int r = PCR; r <= ICR; ++r) rec.Rate_Units.u[r] = static_cast<std::uint8_t>(rates_[r].unit);
  tbeEdit_->store();
  frttEdit_->store();
  adtfEdit_->store();
  for (zComboBoxStatic* list : abrLists_) list->store();
  t.TBE = tbe_;
  t.FRTT = frtt_;
  // The stored ADTF text is read back as a whole number of hundredths, the inverse of hundredths()
  // in load. This relies on the stored text carrying no point.
  t.ADTF_n = static_cast<std::uint16_t>(std::strtoul(adtfText_.c_str(), nullptr, 10));
  // The list indexes are narrowed to single bytes.
  t.NRM_n = static_cast<std::uint8_t>(nrm_);
  t.TRM_n = static_cast<std::uint8_t>(trm_);
  t.CDF_n = static_cast<std::uint8_t>(cdf_);
  t.RIF_n = static_cast<std::uint8_t>(rif_);
  t.RDF_n = static_cast<std::uint8_t>(rdf_);
}

// ----------------------------------------------------------------- rates
void DLecPvcDLG::showRate(Rate r) {
  cellRate& rate = rates_[r];
  // shown_ is recomputed from cells in the rate's current unit. The field is reloaded with guard
  // raised and then lowered again.
  shown_[r] = rate.toUnit(rate.cells, rate.unit, rate.kind);
  rate.guard = 1;
  rateEdits_[r]->load();
  rateEdits_[r]->repaint();
  rate.guard = 0;
}

// This returns a copy of the line rate with its cells set to kMinCells, keeping the board's unit
// and kind for the check and its message.
cellRate DLecPvcDLG::minimumOf1454() const {
  cellRate minimum = board().lineRate;
  minimum.cells = kMinCells;
  minimum.toUnit(minimum.cells, minimum.unit, minimum.kind);
  return minimum;
}

void DLecPvcDLG::checkRate(Rate r, bool leaving) {
  // PCR is bounded by the line rate and, on leave, by 1454. MCR is bounded by PCR and never has a
  // minimum. ICR is bounded by PCR and, on leave, by MCR.
  cellRate maximum = r == PCR ? board().lineRate : rates_[PCR];
  cellRate minimum = r == PCR ? minimumOf1454() : rates_[MCR];
  const bool hasMinimum = leaving && r != MCR;
  const char* maxMessage = r == PCR   ? "Maximum Line Rate is "
                           : r == MCR ? "Maximum Rate (from PCR) is "
                                      : "Maximum Rate (PCR above) is ";
  const char* minMessage = !hasMinimum ? "Minimum Rate is Zero"
                           : r == PCR  ? "Minimum Rate allowed is "
                                       : "Minimum Rate (MCR) is ";
  clampRateEdit(rates_[r], *rateEdits_[r], shown_[r], nullptr, maximum, maxMessage, hasMinimum ? &minimum : nullptr,
                minMessage);
  // The line-rate button is a picture button, which the check does not drive.
  if (r == PCR) lineRateButton_->setCheck(rates_[PCR].cells == maximum.cells);
}

// After PCR's own check, MCR and ICR are lowered to the new PCR if they exceed it. For example,
// PCR left at 20000 with MCR 30000 shows MCR as 20000.
void DLecPvcDLG::onPcrLeave() {
  checkRate(PCR, true);
  for (Rate r : {MCR, ICR}) {
    if (rates_[PCR].cells < rates_[r].cells) {
      rates_[r].cells = rates_[PCR].cells;
      showRate(r);
    }
  }
}

// MCR's maximum is already enforced while typing. On leave only ICR is raised to keep ICR ≥ MCR.
void DLecPvcDLG::onMcrLeave() {
  if (rates_[ICR].cells < rates_[MCR].cells) {
    rates_[ICR].cells = rates_[MCR].cells;
    showRate(ICR);
  }
}

void DLecPvcDLG::onLineRate() {
  rates_[PCR].cells = board().lineRate.cells;
  // The unit is unchanged; the caption is set again before the rate is redisplayed.
  unitButtons_[PCR]->setText(kUnitCaptions[rates_[PCR].unit & 3]);
  showRate(PCR);
  lineRateButton_->setCheck(true);
}

void DLecPvcDLG::onUnitClick(Rate r) {
  // The unit cycles 0 to 3 and back to 0; cells stay the same, so only the display changes.
  rates_[r].unit = (rates_[r].unit + 1) % 4;
  unitButtons_[r]->setText(kUnitCaptions[rates_[r].unit]);
  showRate(r);
}

// ------------------------------------------------------------------- ABR
void DLecPvcDLG::applyAbrRule() {
  constexpr int kAbr = 0, kUbr = 1;
  // ABR is refused when the board lacks it or the client is not LANE V2. The message names the
  // board first whenever both apply.
  if (service_->selection() != kUbr && (board().abrCapable == 0 || notV2_)) {
    service_->select(kUbr);
    MessageBoxA(handle(),
                board().abrCapable == 0 ? "This Adapter does not support ABR"
                                        : "Client must be LANE V2 Capable for ABR support",
                "Notice", MB_OK | MB_ICONWARNING);
  }
  const int selected = service_->selection();
  // The whole ABR group is enabled only while ABR is selected and disabled for UBR. Any other
  // index is logged and leaves the group as it was.
  if (selected == kAbr || selected == kUbr) {
    for (int id : kAbrGroup) control(id)->enable(selected == kAbr);
  } else {
    appletLog << "* * * * X X X Bad value in selChangeServiceTypeCBO: " << selected << std::endl;
  }
}

// --------------------------------------------------------------- buttons
void DLecPvcDLG::onAdtfLeave() {
  std::string text = adtfEdit_->text();
  // The text is padded to two decimals before the check: "2" becomes "2.00" and "1.5" becomes
  // "1.50".
  std::size_t point = text.rfind('.');
  // A text without the point is read as whole seconds.
  if (point == std::string::npos) {
    point = text.size();
    text += '.';
  }
  while (text.size() - point - 1 < 2) text += '0';
  adtfEdit_->setText(text);
  // This checks the digits as kind 2 against the previous digits in adtfText_, with divisor 100.
  // The limit of 1023 therefore shows as 10.23.
  clampNumberEdit(kKinds, 2, *adtfEdit_, ClampBound{nullptr, &adtfText_}, 1023, 0, 100, "Maximum value allowed is ",
                  "Minimum value allowed is ");
  adtfEdit_->store();
  // After storing, the field is rewritten from the stored hundredths, so it always shows two
  // decimals.
  adtfEdit_->setText(hundredths(static_cast<unsigned>(std::strtoul(adtfText_.c_str(), nullptr, 10))));
}

void DLecPvcDLG::onUseDefaults() {
  // MCR goes to 0 and ICR takes PCR's cells and unit. MCR ≤ ICR ≤ PCR holds.
  rates_[MCR].cells = 0;
  showRate(MCR);
  rates_[ICR].cells = rates_[PCR].cells;
  rates_[ICR].unit = rates_[PCR].unit;
  showRate(ICR);
  tbeEdit_->setText("16777215");
  frttEdit_->setText("16777215");
  adtfEdit_->setText("0.50");
  // ADTF is stored at once so adtfText_ holds 0.50's hundredths even if the field is never left.
  adtfEdit_->store();
  for (int i = 0; i < 5; ++i) abrLists_[i]->select(kAbrLists[i].factory);
  unitButtons_[ICR]->setText(kUnitCaptions[rates_[ICR].unit & 3]);
}

void DLecPvcDLG::onOk() {
  // Outside SVC_DEFAULTS, OK requires the MAC field to hold two hex digits per byte; otherwise the
  // dialog stays open.
  if (mode_ != SVC_DEFAULTS && !hexFieldFilled(*macEdit_, 2 * MAC_BYTES)) return;
  store();
  // accepted_ is set before endDlg, so it is 1 only when store has written the record.
  accepted_ = 1;
  endDlg(1);
}
