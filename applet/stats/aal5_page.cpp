// The AAL5 page: one refresh walks the framer (medium, alarm lamps), the
// model (role, state, number) and the AAL driver counters, each a table
// below; texts and lamps change only when what they show changes.
// Divisions: tables; construction and timer; framer; counters.
#include "applet/stats/aal5_page.h"

#include <cstddef>
#include <cstring>

#include "applet/model/atm_devices.h"
#include "applet/model/adapter_status.h"
#include "applet/widgets/my_controls.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/stats_ids.h"
#include "platform/kit/controls.h"

namespace {

// ------------------------------------------------------------------ tables


// The counter fields and the AAL driver statistics words each one sums.
struct CounterRow {
  int field;
  int words[4];  // byte offsets; -1 ends the list
};
constexpr CounterRow kCounterRows[DStatsDlgAAL5PG::kCounters] = {
    {IDC_AAL5_RX_PACKETS, {12, -1}},
    {IDC_AAL5_RX_CELLS, {4, -1}},
    {IDC_AAL5_TX_PACKETS, {8, -1}},
    {IDC_AAL5_TX_CELLS, {0, -1}},
    {IDC_AAL5_RX_DROPPED, {80, -1}},
    {IDC_AAL5_RX_FRAME_ERRORS, {40, 44, 48, 52}},
    {IDC_AAL5_TX_DROPPED, {88, -1}},
    {IDC_AAL5_INVALID_VPIS, {76, -1}},
    {IDC_AAL5_INVALID_VCIS, {72, -1}},
    {IDC_AAL5_RX_CELL_ERRORS, {24, 28, 32, 36}},
};

constexpr std::uint32_t kPhy25 = 1, kPhyDs3 = 5, kPhyE3 = 6;

// What the first framer reply makes of the medium group. The 25 Mb/s
// medium has one lamp only and is set up apart.
struct MediumRow {
  std::uint32_t phyType;
  const char* title;
  const char* label226;  // null: unchanged
  const char* label230;
  bool hideLast;  // lamp 236 and label 230
};
constexpr MediumRow kMedia[] = {
    {2, "OC3c MM", nullptr, nullptr, false}, {3, "OC3c SM", nullptr, nullptr, false},
    {4, "155 UTP", nullptr, nullptr, false}, {kPhyDs3, "DS3", "IDL:", "RED:", false},
    {kPhyE3, "E3", "FEBE:", nullptr, true},
};
constexpr MediumRow kUnknownMedium{0, "Unknown", nullptr, nullptr, false};

// Where each lamp's alarm comes from, per framer family. A lamp whose
// source also names loss of frame is lit only while both words are 0, and
// keeps that derived state rather than a raw word.
struct LampSource {
  int word;  // byte offset into suni_stats; -1: the lamp is hidden
  bool withLossOfFrame = false;
};
#define W(f) static_cast<int>(offsetof(suni_stats, f))
constexpr LampSource kDs3Lamps[DStatsDlgAAL5PG::kLamps] = {
    {W(ds3_frmr_losv_state)}, {W(ds3_frmr_idlv_state)},  {W(ds3_frmr_oofv_state)},
    {W(ds3_frmr_ferfv_state)}, {W(ds3_frmr_aisv_state)}, {W(ds3_frmr_redv_state)},
};
constexpr LampSource kE3Lamps[DStatsDlgAAL5PG::kLamps] = {
    {W(e3_frmr_losv_state)},  {W(e3_frmr_febev_state)}, {W(e3_frmr_oofv_state)},
    {W(e3_frmr_ferfv_state)}, {W(e3_frmr_aisv_state)},  {-1},
};
constexpr LampSource kSonetLamps[DStatsDlgAAL5PG::kLamps] = {
    {W(rsop_lose_state)},       {W(rsop_lofe_state)}, {W(rsop_oofe_state)},
    {W(rlop_ferf_state), true}, {W(rlop_lais_state)}, {W(rpop_lop_state), true},
};
constexpr int kLossOfFrame = W(rsop_lofe_state);
#undef W

std::uint32_t wordAt(const void* block, int offset) {
  std::uint32_t v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(block) + offset, sizeof v);
  return v;
}

const char* stateText(std::int16_t state) {
  static constexpr const char* kStates[] = {"Active", "Inactive", "Down"};
  return state >= 0 && state < 3 ? kStates[state] : nullptr;
}

}  // namespace

// ------------------------------------------------- construction and timer

DStatsDlgAAL5PG::DStatsDlgAAL5PG(zNotebookDialog* notebook, int resourceId, int adapter)
    : TimerPage(notebook, resourceId), adapter_(adapter) {
  setBackColor(kit::kFaceColor);
  role_ = new myEdit(this, IDC_AAL5_ROLE);
  adapterLabel_ = new zStaticText(this, IDC_AAL5_ADAPTER_LABEL);
  adapterNumber_ = new zEditBase(this, IDC_AAL5_ADAPTER, &shownAdapter_);
  state_ = new myEdit(this, IDC_AAL5_STATE);
  for (myEdit* e : {role_, state_}) e->setBackColor(kit::kFaceColor);
  adapterNumber_->setBackColor(kit::kFaceColor);
  // It shows the adapter and takes nothing: grey as the displays, so read-only as they are.
  adapterNumber_->setReadOnly(true);
  const int groups[] = {IDC_STATS_GROUP_A, IDC_STATS_GROUP_B, IDC_AAL5_ATM_ERRORS};
  for (int i = 0; i < 3; ++i) groups_[i] = new zGroupBox(this, groups[i]);
  medium_ = new zGroupBox(this, IDC_AAL5_MEDIUM);
  for (int i = 0; i < kLamps; ++i) {
    alarmLabels_[i] = new zStaticText(this, IDC_AAL5_LABEL_FIRST + i);
    lamps_[i] = new myBitmapButton(this, IDC_AAL5_LED_FIRST + i, IDB_AAL5_LAMP_FIRST + i);
    lamps_[i]->disable();
  }
  for (int i = 0; i < kCounters; ++i) {
    counters_[i] = new myEdit(this, kCounterRows[i].field);
    counters_[i]->setBackColor(kit::kFaceColor);
    counters_[i]->setTextLimit(kStatsTextLimit);
  }
  if (statsDeviceReady(adapter_))
    info_ = std::make_unique<aalInfo>(hDevice, static_cast<std::uint8_t>(adapter_), 0);
  onTimer();
}

DStatsDlgAAL5PG::~DStatsDlgAAL5PG() = default;

bool DStatsDlgAAL5PG::canRefresh() { return statsDeviceReady(adapter_); }

void DStatsDlgAAL5PG::refreshPage(bool clear) {
  refresh(adapter_, 0, clear);
}

void DStatsDlgAAL5PG::refresh(int adapter, int unit, bool clear) {
  const AtmPhy& phy = atmDevices.phy[adapter];
  if (info_) {
    info_->setLinkUnit(static_cast<std::uint8_t>(adapter), static_cast<std::uint8_t>(unit));
    if (framerPolling_) refreshFramer();
    setTextIfChanged(role_, runsAsPrimary(phy) ? "Primary" : "Backup");
    if (const char* s = stateText(phy.boardStatus)) setTextIfChanged(state_, s);
    if (shownAdapter_ != static_cast<unsigned>(adapter + 1)) {
      shownAdapter_ = static_cast<unsigned>(adapter + 1);
      adapterNumber_->load();
    }
    refreshCounters(clear);
  }
  if (!mediumKnown_) setTextIfChanged(medium_, phy.framing != 0 ? "SDH" : "Sonet");
}

// ------------------------------------------------------------------ framer

void DStatsDlgAAL5PG::refreshFramer() {
  const suni_stats* reply = info_->getSuniStats();
  if (!reply) return;
  const suni_stats s = *reply;  // the buffer serves the next request too
  if (!mediumKnown_) {
    mediumKnown_ = true;
    chooseMedium(s.phy_type);
  }
  if (s.phy_type == kPhy25) {
    // Whatever valid says: one lamp, lit while the carrier is detected.
    if (lampSource_[0] != s.carrier_detect) {
      for (int i = 1; i < kLamps; ++i) lamps_[i]->disable();
      lampSource_[0] = s.carrier_detect;
      showLamp(lamps_[0], true, s.carrier_detect != 0);
    }
    return;
  }
  if (s.valid == 0) {
    // A framer that reports nothing valid is not asked again.
    for (myBitmapButton* lamp : lamps_) lamp->disable();
    framerPolling_ = false;
    return;
  }
  setAlarmLamps(s);
}

void DStatsDlgAAL5PG::chooseMedium(std::uint32_t phyType) {
  if (phyType == kPhy25) {
    lamps_[0]->disable();
    for (int i = 1; i < kLamps; ++i) lamps_[i]->hide();
    setTextIfChanged(medium_, "25 Mb/s");
    setTextIfChanged(alarmLabels_[0], "Link Up");
    for (int i = 1; i < kLamps; ++i) alarmLabels_[i]->hide();
    return;
  }
  const MediumRow* row = &kUnknownMedium;
  for (const MediumRow& m : kMedia)
    if (m.phyType == phyType) row = &m;
  setTextIfChanged(medium_, row->title);
  if (row->label226) setTextIfChanged(alarmLabels_[1], row->label226);
  if (row->label230) setTextIfChanged(alarmLabels_[5], row->label230);
  if (row->hideLast) {
    lamps_[5]->hide();
    alarmLabels_[5]->hide();
  }
}

void DStatsDlgAAL5PG::setAlarmLamps(const suni_stats& s) {
  const LampSource* sources = s.phy_type == kPhyDs3 ? kDs3Lamps : s.phy_type == kPhyE3 ? kE3Lamps : kSonetLamps;
  for (int i = 0; i < kLamps; ++i) {
    const LampSource& src = sources[i];
    if (src.word < 0) continue;
    const std::uint32_t word = wordAt(&s, src.word);
    // Derived lamps keep 1 (lit) or 0; the others keep the raw word.
    const std::int64_t kept = src.withLossOfFrame ? (word == 0 && wordAt(&s, kLossOfFrame) == 0 ? 1 : 0) : word;
    if (kept == lampSource_[i]) continue;
    lampSource_[i] = kept;
    showLamp(lamps_[i], true, src.withLossOfFrame ? kept == 1 : word == 0);
  }
}

// ---------------------------------------------------------------- counters

void DStatsDlgAAL5PG::refreshCounters(bool clear) {
  const std::uint8_t* stats = info_->getAalDriverStats();
  if (!stats) return;
  for (int i = 0; i < kCounters; ++i) {
    std::uint32_t value = 0;
    for (int w : kCounterRows[i].words) {
      if (w < 0) break;
      value += wordAt(stats, w);
    }
    if (clear) baseline_[i] = value;
    setTextIfChanged(counters_[i], counterText(value, baseline_[i]));
  }
}
