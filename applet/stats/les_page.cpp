// The LES page: each tick refreshes the state part (lamp, server fields)
// of the server of the selected tab and, while it has data, its client
// grid; Clear does the same taking the clients' counters as baselines.
// Divisions: the grid; the page's construction, timer and tabs; the state part.
#include "applet/stats/les_page.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "applet/model/atm_devices.h"
#include "applet/widgets/my_controls.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/les_ids.h"
#include "platform/kit/controls.h"

namespace {

// Kept in the order of the LesField enum: refreshState writes texts[i] into fields_[i], so the two
// orders must match.
constexpr int kFieldIds[kLesFields] = {IDC_LES_PREFIX,    IDC_LES_ESI,       IDC_LES_BUS_PREFIX, IDC_LES_BUS_ESI,
                                       IDC_LES_ELAN_NAME, IDC_LES_MTU,       IDC_LES_ELAN_TYPE};

// Where each counter of a row shows.
struct CounterColumn {
  LESPGClientTBL::Counter counter;
  int col;
  std::uint32_t les_client_row::*field;
};
// One row per baselined counter drives both Clear and the display in showRow; columns 6 and 9 to
// 10 hold the multicast VC and the address, so the counters skip them.
constexpr CounterColumn kCounterColumns[] = {
    {LESPGClientTBL::CdTx, 4, &les_client_row::cd_tx},
    {LESPGClientTBL::CdRx, 5, &les_client_row::cd_rx},
    {LESPGClientTBL::MsTx, 7, &les_client_row::ms_tx},
    {LESPGClientTBL::MsRx, 8, &les_client_row::ms_rx},
};

// A MAC with no entry, such as a client that joined after the last Clear, gets baseline 0 and so
// shows its whole count; the stored int32 is cast back to the counter's unsigned width.
std::uint32_t baselineOf(const MacAddressTable& table, const macAddress& mac) {
  std::int32_t v = 0;
  if (table.contains(mac)) table.findValue(mac, v);
  return static_cast<std::uint32_t>(v);
}

}  // namespace

// -------------------------------------------------------------------- grid

LESPGClientTBL::LESPGClientTBL(zWindow* parent, int id, zTableSmallModel* model, int adapter)
    : myTable(parent, id, model), adapter_(adapter) {
  setColTitles(IDR_LES_COL_TITLES, kCols);
  // Sample strings size each column to its widest expected text.
  sizeColumn(0, "99");
  sizeColumns({{1, "00:00:00:00:00:00"},
               {2, "Signalling A"},
               {9, "00:00:00:00:00:00:00:00:00:00:00:00:00"},
               {10, "00:00:00:00:00:00-00"}});
  showOneRow();
  // The grid keeps its own information object, made only if the device is ready now; a device that
  // appears later never gets one, so refresh then returns 0.
  if (statsDeviceReady(adapter_))
    info_ = std::make_unique<lesInfo>(hDevice, static_cast<std::uint8_t>(adapter_), 0);
}

LESPGClientTBL::~LESPGClientTBL() = default;

void LESPGClientTBL::empty() {
  setRows(0);
}

int LESPGClientTBL::refresh(int server, bool clear) {
  if (!info_) return 0;
  // The unit is set on every call because this one object serves all sixteen server tabs.
  info_->setLinkUnit(static_cast<std::uint8_t>(adapter_), static_cast<std::uint8_t>(server));
  if (!info_->getLesTable()) return 0;
  const std::vector<les_client_row> rows = info_->rowsAs<les_client_row>();
  const int n = static_cast<int>(rows.size());
  // The row count is the size of the returned vector; model rows are 1-based, hence i + 1.
  setRows(n);
  for (int i = 0; i < n; ++i) showRow(i + 1, rows[i], clear);
  redraw();
  return 1;
}

void LESPGClientTBL::showRow(int n, const les_client_row& row, bool clear) {
  const LesRowTexts t = lesRowTexts(row, atmDevices.phy[adapter_].vpi);
  macAddress mac;
  std::memcpy(mac.bytes, row.mac, sizeof mac.bytes);
  // Baselines are stored before the texts are built, so a cleared row shows 0 on the same pass.
  if (clear)
    for (const CounterColumn& c : kCounterColumns) base_[c.counter][mac] = static_cast<std::int32_t>(row.*c.field);
  setCellText({1, n}, t.mac);
  setCellText({2, n}, t.state);
  setCellText({3, n}, t.cdVc);
  setCellText({6, n}, t.msVc);
  for (const CounterColumn& c : kCounterColumns)
    setCellText({c.col, n}, counterText(row.*c.field, baselineOf(base_[c.counter], mac)));
  setCellText({9, n}, t.prefix);
  setCellText({10, n}, t.esiSelector);
}

// ------------------------------------------- construction, timer and tabs

DStatsDlgLESPG::DStatsDlgLESPG(zNotebookDialog* notebook, int resourceId, int adapter)
    : TimerPage(notebook, resourceId), adapter_(adapter) {
  setBackColor(kit::kFaceColor);
  tabs_ = new zTabCtrl(this, IDC_LES_TABS);
  groups_[0] = new zGroupBox(this, IDC_LES_GROUP);
  groups_[1] = new zGroupBox(this, IDC_LES_BUS_GROUP);
  gridLabel_ = new zStaticText(this, IDC_LES_GRID_LABEL);
  lamp_ = new myBitmapButton(this, IDC_LES_LED, IDB_LES_LAMP);
  for (int i = 0; i < kLesFields; ++i) {
    fields_[i] = new myEdit(this, kFieldIds[i]);
    fields_[i]->setBackColor(kit::kFaceColor);
    fields_[i]->setTextLimit(kStatsTextLimit);
  }
  model_ = std::make_unique<zTableSmallModel>(LESPGClientTBL::kCols, LESPGClientTBL::kInitialRows);
  grid_ = std::make_unique<LESPGClientTBL>(this, IDC_LES_GRID, model_.get(), adapter_);
  if (statsDeviceReady(adapter_))
    info_ = std::make_unique<lesInfo>(hDevice, static_cast<std::uint8_t>(adapter_), 0);
  // Tab ids run 1 to 16; onTabSelect maps them to server units 0 to 15.
  for (int s = 0; s < kServers; ++s) tabs_->addTab(std::to_string(s + 1), s + 1);
  tabs_->on_select = [this] { onTabSelect(); };
  // Grey with no data until the first state reply; the closing onTimer fills the page without
  // waiting for a tick.
  lamp_->disable();
  noData_ = 1;
  tabs_->selectId(1);
  server_ = 0;
  onTimer();
}

DStatsDlgLESPG::~DStatsDlgLESPG() {
  // The timer stops first so no tick refreshes a page being torn down.
  stopTimer();
  grid_.reset();  // before its model
}

bool DStatsDlgLESPG::canRefresh() { return statsDeviceReady(adapter_); }

int DStatsDlgLESPG::onTabSelect() {
  // The next tick shows the new server.
  if (const int id = tabs_->selectedId(); id > 0) server_ = id - 1;
  return 0;
}

void DStatsDlgLESPG::refreshPage(bool clear) {
  // The client grid is read only while the state part has data; otherwise, or when the table read
  // fails, it is emptied.
  if (refreshState() == 1) {
    if (grid_->refresh(server_, clear) == 0) grid_->empty();
  } else {
    grid_->empty();
  }
}

// -------------------------------------------------------------- state part

int DStatsDlgLESPG::refreshState() {
  if (info_) {
    info_->setLinkUnit(static_cast<std::uint8_t>(adapter_), static_cast<std::uint8_t>(server_));
    if (const std::uint8_t* reply = info_->getLesState()) {
      les_state_reply s;
      std::memcpy(&s, reply, sizeof s);  // the buffer serves the next request too
      const std::int64_t combined = lesCombinedState(s);
      // Example: state 1 with word 3 combines to 19 and with word 0 to 16, so a change of the word
      // alone re-derives the lamp; an unchanged value leaves the lamp as it is.
      if (combined != lastState_) {
        lastState_ = combined;
        const LesLampLook look = lesLampLook(s.state);
        showLamp(lamp_, look.enabled, look.lit);
        // State 0 sets no-data, which skips the statistics read below and so the grid too.
        noData_ = look.noData ? 1 : 0;
      }
    } else {
      lamp_->disable();
      noData_ = 1;
      lastState_ = -1;  // the next reply sets the lamp and the fields afresh
    }
    if (noData_ == 0) {
      // A failed statistics read falls through to emptyFields and returns 0, leaving the lamp as
      // the state reply set it.
      if (const std::uint8_t* reply = info_->getLesStats()) {
        les_stats_reply stats;
        std::memcpy(&stats, reply, sizeof stats);
        const auto texts = lesServerTexts(stats);
        for (int i = 0; i < kLesFields; ++i) setTextIfChanged(fields_[i], texts[i]);
        return 1;
      }
    }
  }
  emptyFields();
  return 0;
}

void DStatsDlgLESPG::emptyFields() {
  // Only fields whose text differs are rewritten.
  for (myEdit* e : fields_) setTextIfChanged(e, "");
}
