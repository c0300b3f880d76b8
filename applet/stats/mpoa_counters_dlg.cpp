// The MPOA counters dialog: built over dialog 599, filled once before it
// shows, then refreshed by its timer; a tab change blanks the client
// fields until the next tick brings the new client's counters.
#include "applet/stats/mpoa_counters_dlg.h"

#include <cstdio>
#include <cstring>

#include "applet/model/atm_devices.h"
#include "applet/widgets/my_controls.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/mpoa_ids.h"
#include "dai/dai_replies.h"
#include "applet/stats/stats_globals.h"
#include "applet/stats/timer_page.h"
#include "platform/kit/controls.h"

namespace {


// The global fields in the order of the reply's words.
constexpr int kGlobalFields[DMPOACountersDlg::kCounters] = {
    IDC_MPOA_GLB_CHECKSUM,      IDC_MPOA_GLB_LENGTH,          IDC_MPOA_GLB_NHRP_VERSION,
    IDC_MPOA_GLB_UNKNOWN_LLC,   IDC_MPOA_GLB_UNKNOWN_FRAME,   IDC_MPOA_GLB_RESOLUTION_RESP,
    IDC_MPOA_GLB_TRIGGER,       IDC_MPOA_GLB_IMPOSITION_REQ,  IDC_MPOA_GLB_PURGE_RESP,
    IDC_MPOA_GLB_PURGE_REQ,
};

// Client states in which the client runs MPOA.
bool runsMpoa(std::uint32_t state) { return state == 7 || state == 8; }

// The fields array gives the order: word i goes to field i as unsigned decimal text, so the top
// word shows as 4294967295. The same routine serves the global fields and the client fields.
void showWords(myEdit* const (&fields)[DMPOACountersDlg::kCounters], const std::uint8_t* reply) {
  mpc_counters c;
  std::memcpy(&c, reply, sizeof c);  // the buffer serves the next request too
  for (int i = 0; i < DMPOACountersDlg::kCounters; ++i) setTextIfChanged(fields[i], std::to_string(c.word[i]));
}

}  // namespace

DMPOACountersDlg::DMPOACountersDlg(zWindow* owner, int resourceId, int adapter, int client)
    : TimerDialog(owner, resourceId),
      adapter_(static_cast<std::int16_t>(adapter)),
      client_(static_cast<std::int16_t>(client)) {
  setBackColor(kit::kFaceColor);
  // The request objects are made only here. If the device is not ready, or the adapter is absent,
  // when the dialog opens, lec_ and mpc_ stay null and every later refresh returns 0, even after
  // the adapter appears.
  if (statsDeviceReady(adapter_)) {
    const auto link = static_cast<std::uint8_t>(adapter_), unit = static_cast<std::uint8_t>(client_);
    lec_ = std::make_unique<lecInfo>(hDevice, link, unit);
    mpc_ = std::make_unique<mpcInfo>(hDevice, link, unit);
  }
  group_ = new zGroupBox(this, IDC_MPOA_GLOBAL_GROUP);
  // texts_[0..9] back the global fields; texts_[10..19] back the client fields built below.
  for (int i = 0; i < kCounters; ++i) global_[i] = new myEdit(this, kGlobalFields[i], &texts_[i]);

  tabs_ = new zTabCtrl(this, IDC_MPOA_TABS);
  const int clients = clientCount();
  for (int i = 1; i <= clients; ++i) {
    char title[16];
    // With up to seven clients the tabs read "LEC 1", "LEC 2" and so on; beyond seven they show
    // the number alone. Tab ids run from 1, one above the client index.
    std::snprintf(title, sizeof title, clients > 7 ? "%d" : "LEC %d", i);
    tabs_->addTab(title, i);
  }
  tabs_->on_select = [this] { onTabSelect(); };

  for (int i = 0; i < kCounters; ++i)
    lecFields_[i] = new myEdit(this, IDC_MPOA_LEC_FIRST + i, &texts_[kCounters + i]);
  for (myEdit* const* list : {global_, lecFields_})
    for (int i = 0; i < kCounters; ++i) {
      list[i]->setReadOnly(true);
      list[i]->setBackColor(kit::kFaceColor);
      list[i]->setTextLimit(kStatsTextLimit);
    }

  ok_ = new zPushButton(this, IDOK);
  ok_->hide();
  close_ = new zPushButton(this, IDCANCEL);
  close_->setText("Close");

  // Tab id client + 1 selects the opening client. Calling onTimer before show lets the dialog
  // appear with values instead of waiting a whole period.
  tabs_->selectId(client_ + 1);
  onTimer();
  startTimer();
  show();
}

// Ends the ticks before the fields and request objects are destroyed.
DMPOACountersDlg::~DMPOACountersDlg() { stopTimer(); }

int DMPOACountersDlg::clientCount() const {
  // Out-of-range adapters count as having no clients. The model's count is clamped into
  // 0..MAX_CLIENTS, which bounds both the tabs and the choice in onTabSelect.
  if (adapter_ < 0 || adapter_ >= MAX_ADAPTERS) return 0;
  const int n = atmDevices.clientCount[adapter_];
  return n < 0 ? 0 : n > MAX_CLIENTS ? MAX_CLIENTS : n;
}

void DMPOACountersDlg::startTimer() { startTimerWith([this] { return onTimer(); }, statRefreshPeriod); }

void DMPOACountersDlg::refreshNow() { onTimer(); }

int DMPOACountersDlg::onTimer() {
  // Uses the current adapter_ and client_, so a tab change takes effect at the next tick. Always
  // returns 0.
  if (statsDeviceReady(adapter_)) refresh(adapter_, client_);
  return 0;
}

int DMPOACountersDlg::refresh(int adapter, int client) {
  if (!mpc_) return 0;
  const auto link = static_cast<std::uint8_t>(adapter), unit = static_cast<std::uint8_t>(client);
  // Global counters are asked on every refresh, whatever the client's state. A failed request
  // gives null and leaves the fields as they were.
  if (const std::uint8_t* words = mpc_->getGlobalCounters(link, unit)) showWords(global_, words);
  if (!lec_) return 0;
  const std::uint8_t* state = lec_->getLecState(link, unit);
  if (!state) return 0;
  mpc_lec_state s;
  std::memcpy(&s, state, sizeof s);
  // The client's own counters are asked only in states 7 and 8. In any other state its fields keep
  // what they had, which is blank after a tab change.
  if (!runsMpoa(s.state)) return 0;
  if (const std::uint8_t* words = mpc_->getLecCounters(link, unit)) showWords(lecFields_, words);
  // kClientAsked means the request was made, even when its reply failed.
  return kClientAsked;
}

int DMPOACountersDlg::onTabSelect() {
  const int clients = clientCount();
  if (clients <= 0) return 0;
  // Clamps the tab id into the client range. A choice equal to the current client changes nothing,
  // so reselecting the shown tab keeps its values.
  int chosen = tabs_->selectedId() - 1;
  if (chosen < 0) chosen = 0;
  if (chosen >= clients) chosen = clients - 1;
  if (chosen == client_) return 0;
  client_ = static_cast<std::int16_t>(chosen);
  // A single space, not an empty text, marks fields blanked by a tab change. Only fields not
  // already blank are rewritten.
  for (myEdit* field : lecFields_)
    if (field->text() != " ") field->setText(" ");
  repaint();
  return 0;
}
