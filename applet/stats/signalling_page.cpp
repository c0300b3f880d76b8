// The signalling page: the link status as lamps, texts and the registered
// address, and the grid of the ILMI and signalling VCs' frame counts.
// Divisions: tables; the grid; the page.
#include "applet/stats/signalling_page.h"

#include <cstdio>
#include <cstring>

#include "applet/driver/state_text.h"
#include "applet/model/atm_devices.h"
#include "applet/base/addr_text.h"
#include "applet/widgets/my_controls.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/stats_ids.h"
#include "platform/kit/controls.h"

namespace {

// ------------------------------------------------------------------ tables


// The grid's rows and the VCIs they are bound to.
constexpr std::uint16_t kRowVci[SignallingPGSigStatsTBL::kRows] = {16, 5};
// Offsets into a VC table row.
constexpr int kVcFramesOut = 16, kVcFramesIn = 20;
constexpr std::uint16_t kVcRowsAsked = 16;

// One row per lamp: its item, picture and text field, and how a state
// becomes a lamp state and a text.
struct LampRow {
  int lamp, bitmap, text;
  int (*ledState)(std::uint8_t);
  const char* (*stateText)(std::uint8_t);
  std::uint8_t sigLinkStatus_s::*state;
};
constexpr LampRow kLampRows[DStatsDlgSignallingPG::kLamps] = {
    {IDC_SIG_LED_ILMI, IDB_SIG_LAMP_ILMI, IDC_SIG_TEXT_ILMI, ilmiLedState, ilmiStateText, &sigLinkStatus_s::ilmi},
    {IDC_SIG_LED_QSAAL, IDB_SIG_LAMP_QSAAL, IDC_SIG_TEXT_QSAAL, saalLedState, sscopStateText, &sigLinkStatus_s::saal},
    {IDC_SIG_LED_SIG, IDB_SIG_LAMP_SIG, IDC_SIG_TEXT_SIG, sigLedState, sigStateText, &sigLinkStatus_s::sig},
};

// ILMI states in which the address is registered (by ILMI or statically).
constexpr std::uint8_t kIlmiRegistered = 2, kIlmiStatic = 3;

std::uint32_t wordAt(const std::uint8_t* p, int offset) {
  std::uint32_t v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}

}  // namespace

// ---------------------------------------------------------------- the grid

SignallingPGSigStatsTBL::SignallingPGSigStatsTBL(zWindow* parent, int id, int adapter)
    : GridModelHolder(3, kRows), myTable(parent, id, ownedModel.get()) {
  setColTitles(IDR_SIG_COL_TITLES, 3);
  setRowTitles(IDR_SIG_ROW_TITLES, kRows);
  sizeColumns({{0, "Signalling"}, {2, "4294967295"}, {3, "4294967295"}});
  for (int r = 0; r <= kRows; ++r) setRowHeight(r, textExtent("Signalling").height() + 8);
  showOneRow();
  if (statsDeviceReady(adapter)) info_ = std::make_unique<vccInfo>(hDevice, static_cast<std::uint8_t>(adapter), 0);
}

SignallingPGSigStatsTBL::~SignallingPGSigStatsTBL() = default;

void SignallingPGSigStatsTBL::refresh(int adapter, int unit, bool clear) {
  if (!info_) return;
  info_->setLinkUnit(static_cast<std::uint8_t>(adapter), static_cast<std::uint8_t>(unit));
  if (!info_->getVcTableRows(1, kVcRowsAsked) || info_->header()->nrows <= 1) return;
  for (int r = 0; r < kRows; ++r) {
    const std::uint8_t* vc = info_->findVc(kRowVci[r]);
    if (!vc) continue;  // the row keeps what it showed
    const int row = r + 1;
    char text[32];
    std::snprintf(text, sizeof text, "%3d/%4d", static_cast<int>(atmDevices.phy[adapter].vpi), kRowVci[r]);
    setCellText({1, row}, text);
    const std::uint32_t in = wordAt(vc, kVcFramesIn), out = wordAt(vc, kVcFramesOut);
    if (clear) {
      framesInBase_[r] = in;
      framesOutBase_[r] = out;
    }
    setCellText({2, row}, counterText(in, framesInBase_[r]));
    setCellText({3, row}, counterText(out, framesOutBase_[r]));
  }
  redraw();
}

// ---------------------------------------------------------------- the page

DStatsDlgSignallingPG::DStatsDlgSignallingPG(zNotebookDialog* notebook, int resourceId, int adapter)
    : TimerPage(notebook, resourceId), adapter_(adapter) {
  setBackColor(kit::kFaceColor);
  for (int i = 0; i < kLamps; ++i) {
    lamps_[i] = new myBitmapButton(this, kLampRows[i].lamp, kLampRows[i].bitmap);
    lamps_[i]->disable();
    stateTexts_[i] = new myEdit(this, kLampRows[i].text);
    stateTexts_[i]->setBackColor(kit::kFaceColor);
  }
  new zGroupBox(this, IDC_STATS_GROUP_A);
  new zGroupBox(this, IDC_STATS_GROUP_B);
  new zStaticText(this, IDC_SIG_PREFIX_LABEL);
  new zStaticText(this, IDC_SIG_ESI_LABEL);
  new zStaticText(this, IDC_SIG_GRID_LABEL);
  prefix_ = new myEdit(this, IDC_SIG_PREFIX);
  prefix_->setTextLimit(30);
  esiSel_ = new myEdit(this, IDC_SIG_ESI);
  esiSel_->setTextLimit(13);
  for (myEdit* e : {prefix_, esiSel_}) e->setBackColor(kit::kFaceColor);
  grid_ = new SignallingPGSigStatsTBL(this, IDC_SIG_GRID, adapter_);
  if (statsDeviceReady(adapter_)) info_ = std::make_unique<sigInfo>(hDevice, static_cast<std::uint8_t>(adapter_), 0);
  onTimer();
}

DStatsDlgSignallingPG::~DStatsDlgSignallingPG() = default;

bool DStatsDlgSignallingPG::canRefresh() { return statsDeviceReady(adapter_); }

// The states have no baseline: Clear resets the grid only.
void DStatsDlgSignallingPG::refreshPage(bool clear) {
  if (!clear) refreshState(adapter_, 0);
  grid_->refresh(adapter_, 0, clear);
}

void DStatsDlgSignallingPG::refreshState(int adapter, int unit) {
  if (!info_) return;
  info_->setLinkUnit(static_cast<std::uint8_t>(adapter), static_cast<std::uint8_t>(unit));
  const sigLinkStatus_s* reply = info_->getLinkStatus();
  if (!reply) return;
  const sigLinkStatus_s s = *reply;
  for (int i = 0; i < kLamps; ++i) {
    const std::uint8_t state = s.*kLampRows[i].state;
    const int led = kLampRows[i].ledState(state);
    if (led != shownLamp_[i]) {
      shownLamp_[i] = static_cast<std::uint16_t>(led);
      // Configured but not up is greyed; up is lit; anything else is dark.
      showLamp(lamps_[i], led != LED_CONFIGURED, led == LED_UP);
    }
    setTextIfChanged(stateTexts_[i], kLampRows[i].stateText(state));
  }
  if (s.ilmi == kIlmiRegistered || s.ilmi == kIlmiStatic) {
    char hex[ATM_ADDR_DIGITS + 1], prefix[64], esiSel[64];
    atmAddressToHex(s.atmAddr.nmbStr, hex);
    setTextIfChanged(prefix_, formatAtmPrefixTo(hex, prefix));
    setTextIfChanged(esiSel_, formatAtmEsiSelTo(hex, esiSel));
  } else {
    setTextIfChanged(prefix_, "");
    setTextIfChanged(esiSel_, "");
  }
}
