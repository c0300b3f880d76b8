// The LECS page: each tick asks the server's state, sets the state lamp
// from it and, while the server has data, shows the statistics block;
// Clear does the same taking the request and connection counters as the
// baselines first.
#include "applet/stats/lecs_page.h"

#include <cstring>
#include <string>

#include "applet/widgets/my_controls.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/lecs_ids.h"
#include "platform/kit/controls.h"
#include "platform/kit/tooltip.h"

namespace {

// The order follows LecsText, so texts_[i] shows lecsServerTexts()[i]; reordering one list without
// the other puts texts in the wrong fields.
constexpr int kTextIds[kLecsTexts] = {IDC_LECS_PREFIX, IDC_LECS_ESI, IDC_LECS_ETH_MTU, IDC_LECS_TR_MTU,
                                      IDC_LECS_ELAN_TYPE};
// The order follows LecsCounter, so counters_[i] pairs with baseline_[i] and lecsCounters()[i].
constexpr int kCounterIds[kLecsCounters] = {IDC_LECS_VALID, IDC_LECS_INVALID, IDC_LECS_REJECTED, IDC_LECS_MADE};

myEdit* field(zWindow* page, int id) {
  auto* e = new myEdit(page, id);  // the page's window tree owns it
  e->setBackColor(kit::kFaceColor);
  e->setTextLimit(kStatsTextLimit);
  return e;
}

// The codes are 0 for disabled, 1 for enabled and unlit, and 2 for lit; showRegistration compares
// these codes with the last one shown.
int registrationCode(const LecsLampLook& look) { return look.enabled ? (look.lit ? 2 : 1) : 0; }

}  // namespace

DStatsDlgLECSPG::DStatsDlgLECSPG(zNotebookDialog* notebook, int resourceId, int adapter)
    : TimerPage(notebook, resourceId), adapter_(adapter) {
  setBackColor(kit::kFaceColor);
  group_ = new zGroupBox(this, IDC_LECS_GROUP);
  stateLamp_ = new myBitmapButton(this, IDC_LECS_STATE_LED, IDB_LECS_STATE_LAMP);
  regLamp_ = new myBitmapButton(this, IDC_LECS_REG_LED, IDB_LECS_REG_LAMP);
  for (int i = 0; i < kLecsTexts; ++i) texts_[i] = field(this, kTextIds[i]);
  for (int i = 0; i < kLecsCounters; ++i) counters_[i] = field(this, kCounterIds[i]);
  open_ = field(this, IDC_LECS_OPEN);
  tips_ = new zToolTipCtrl(this);
  tips_->setTips({{IDC_LECS_REG_LED, "LECS Registration"}});
  // The driver object exists only if the device is ready at construction; otherwise refresh
  // returns 0 for the page's whole life.
  if (statsDeviceReady(adapter_))
    info_ = std::make_unique<lecsInfo>(hDevice, static_cast<std::uint8_t>(adapter_), 0);
  // Both lamps start disabled before the first tick runs at once.
  stateLamp_->disable();
  regLamp_->disable();
  onTimer();
}

DStatsDlgLECSPG::~DStatsDlgLECSPG() { stopTimer(); }

bool DStatsDlgLECSPG::canRefresh() { return statsDeviceReady(adapter_); }

void DStatsDlgLECSPG::refreshPage(bool clear) {
  refresh(clear);
}

int DStatsDlgLECSPG::refresh(bool clear) {
  if (!info_) return 0;
  info_->setLinkUnit(static_cast<std::uint8_t>(adapter_), 0);
  bool data = false;
  if (const std::uint8_t* reply = info_->getLecsState()) {
    lecs_state_reply s;
    std::memcpy(&s, reply, sizeof s);  // the buffer serves the next request too
    const LecsLampLook look = lecsStateLook(s.state);
    // The lamp is redrawn only when the state changes.
    if (s.state != lastState_) {
      lastState_ = s.state;
      showLamp(stateLamp_, look.enabled, look.lit);
    }
    // Only state 0 has no data, so any other state asks for the statistics.
    data = look.data;
  } else {
    stateLamp_->disable();
    lastState_ = -1;  // the next reply sets the lamp afresh
  }
  if (data) {
    if (const std::uint8_t* reply = info_->getLecsStats()) {
      lecs_stats_reply stats;
      std::memcpy(&stats, reply, sizeof stats);
      showRegistration(registrationCode(lecsRegistrationLook(stats)));
      const auto texts = lecsServerTexts(stats);
      for (int i = 0; i < kLecsTexts; ++i) setTextIfChanged(texts_[i], texts[i]);
      const auto counts = lecsCounters(stats);
      for (int i = 0; i < kLecsCounters; ++i) {
        // On Clear, each baseline takes the current count, and counterText then gets every count
        // together with its baseline.
        if (clear) baseline_[i] = counts[i];
        setTextIfChanged(counters_[i], counterText(counts[i], baseline_[i]));
      }
      // The open connections have no baseline and show the raw value as a signed number.
      setTextIfChanged(open_, std::to_string(static_cast<std::int32_t>(stats.open)));
      return 1;
    }
  }
  // A missing state, a state without data or a failed statistics request all disable the
  // registration lamp and empty the fields.
  showRegistration(0);
  emptyFields();
  return 0;
}

void DStatsDlgLECSPG::showRegistration(int look) {
  // Repeating the shown code leaves the lamp as it is.
  if (look == lastRegistration_) return;
  lastRegistration_ = look;
  if (look == 0)
    regLamp_->disable();
  else
    showLamp(regLamp_, true, look == 2);
}

void DStatsDlgLECSPG::emptyFields() {
  // setTextIfChanged keeps ticks without data from rewriting fields that are already empty.
  for (myEdit* e : texts_) setTextIfChanged(e, "");
  for (myEdit* e : counters_) setTextIfChanged(e, "");
  setTextIfChanged(open_, "");
}
