// The classical-IP page: each tick refreshes the state part (lamp, totals)
// and, while the client has data, the connection grid; Clear does the same
// taking the current counters as the baselines first.
// Divisions: the grid; the page's construction and timer; the state part.
#include "applet/stats/ip_page.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "applet/model/atm_devices.h"
#include "applet/widgets/my_controls.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/ip_ids.h"
#include "platform/kit/controls.h"

namespace {

// In IpTotal order, so totals_[i] is the edit that shows ipTotals()[i]; reordering either this
// array or the enum breaks the pairing.
constexpr int kTotalFields[kIpTotals] = {IDC_CIP_RX_PACKETS, IDC_CIP_TX_PACKETS, IDC_CIP_RX_DROPPED,
                                         IDC_CIP_TX_DROPPED};

// The VCI is its own hash.
unsigned vciHash(const std::int16_t& vci) { return static_cast<unsigned>(vci); }

// A VCI with no stored baseline counts from 0, so a connection that appears after Clear shows its
// whole count. The stored signed value is cast back to unsigned, so a baseline above 2^31 comes
// back bit for bit.
std::uint32_t baselineOf(const IP1577PGConnectionTBL::Baselines& table, std::int16_t vci) {
  std::int32_t v = 0;
  if (table.contains(vci)) table.findValue(vci, v);
  return static_cast<std::uint32_t>(v);
}

// Keeps the unsigned counter bit for bit in the dictionary's signed value type; baselineOf undoes
// it.
std::int32_t asStored(std::uint32_t v) { return static_cast<std::int32_t>(v); }

}  // namespace

// -------------------------------------------------------------------- grid

IP1577PGConnectionTBL::IP1577PGConnectionTBL(zWindow* parent, int id, zTableSmallModel* model, int adapter)
    : myTable(parent, id, model), adapter_(adapter), txBase_(vciHash, 64), rxBase_(vciHash, 64) {
  setColTitles(IDR_CIP_COL_TITLES, kCols);
  sizeColumn(0, "99", 4);
  sizeColumns({{1, "000.000.000.000"},
               {2, "VPI/VCI"},
               {3, "Waiting for InARP response"},
               {6, "00:00:00:00:00:00:00:00:00:00:00:00:00"},
               {7, "00:00:00:00:00:00-00"}});
  // The information object exists only if the device was ready at construction. Without it,
  // refresh returns 0 on every tick and the grid never queries, even if the board appears later.
  showOneRow();
  if (statsDeviceReady(adapter_))
    info_ = std::make_unique<ip1577Info>(hDevice, static_cast<std::uint8_t>(adapter_), 0);
}

IP1577PGConnectionTBL::~IP1577PGConnectionTBL() = default;

void IP1577PGConnectionTBL::empty() {
  setRows(0);
}

// Returns 0 when there is no information object or the table read fails; refreshPage then empties
// the grid. setRows(n) comes before the cells, so the grid grows or shrinks to the table (25 rows
// down to 3). Grid rows are 1-based, so entry i goes to row i+1.
int IP1577PGConnectionTBL::refresh(bool clear) {
  if (!info_) return 0;
  info_->setLinkUnit(static_cast<std::uint8_t>(adapter_), 0);
  if (!info_->getIpTable()) return 0;
  const std::vector<ip_arp_row> rows = info_->rowsAs<ip_arp_row>();
  const int n = static_cast<int>(rows.size());
  setRows(n);
  for (int i = 0; i < n; ++i) showRow(i + 1, rows[i], clear);
  redraw();
  return 1;
}

// With clear, the baselines are taken from this row's counters before columns 4 and 5 are written,
// so those cells show 0. The key is the VCI cut to 16 bits; for example, VCI 0xFFF0 keys as a
// negative number, while the text still comes from row.vci and shows 65520.
void IP1577PGConnectionTBL::showRow(int n, const ip_arp_row& row, bool clear) {
  const IpRowTexts t = ipRowTexts(row, atmDevices.phy[adapter_].vpi);
  const auto vci = static_cast<std::int16_t>(row.vci);
  if (clear) {
    txBase_[vci] = asStored(row.tx_pkts);
    rxBase_[vci] = asStored(row.rx_pkts);
  }
  setCellText({1, n}, t.ip);
  setCellText({2, n}, t.vpiVci);
  setCellText({3, n}, t.state);
  setCellText({4, n}, counterText(row.tx_pkts, baselineOf(txBase_, vci)));
  setCellText({5, n}, counterText(row.rx_pkts, baselineOf(rxBase_, vci)));
  setCellText({6, n}, t.prefix);
  setCellText({7, n}, t.esiSelector);
}

// ------------------------------------------------ construction and timer

DStatsDlgIP1577PG::DStatsDlgIP1577PG(zNotebookDialog* notebook, int resourceId, int adapter)
    : TimerPage(notebook, resourceId), adapter_(adapter) {
  setBackColor(kit::kFaceColor);
  tabs_ = new zTabCtrl(this, IDC_CIP_TABS);
  const int groups[] = {IDC_CIP_GROUP, IDC_CIP_STATS_GROUP, IDC_CIP_ERRORS_GROUP};
  for (int i = 0; i < 3; ++i) groups_[i] = new zGroupBox(this, groups[i]);
  gridLabel_ = new zStaticText(this, IDC_CIP_GRID_LABEL);
  lamp_ = new myBitmapButton(this, IDC_CIP_LED, IDB_CIP_LAMP);
  for (int i = 0; i < kIpTotals; ++i) {
    totals_[i] = new myEdit(this, kTotalFields[i]);
    totals_[i]->setBackColor(kit::kFaceColor);
    totals_[i]->setTextLimit(kStatsTextLimit);
  }
  model_ = std::make_unique<zTableSmallModel>(IP1577PGConnectionTBL::kCols, IP1577PGConnectionTBL::kInitialRows);
  grid_ = std::make_unique<IP1577PGConnectionTBL>(this, IDC_CIP_GRID, model_.get(), adapter_);
  if (statsDeviceReady(adapter_))
    info_ = std::make_unique<ip1577Info>(hDevice, static_cast<std::uint8_t>(adapter_), 0);
  // The adapter has one classical-IP client, unit 0.
  tabs_->addTab("Client 1", 1);
  // Grey until the first state reply sets the lamp.
  lamp_->disable();
  tabs_->selectId(1);
  // The first refresh runs here, so the page has data before any timer tick.
  onTimer();
}

DStatsDlgIP1577PG::~DStatsDlgIP1577PG() {
  // Stopped first, so no tick reaches a page whose grid is already gone.
  stopTimer();
  grid_.reset();  // before its model
}

bool DStatsDlgIP1577PG::canRefresh() { return statsDeviceReady(adapter_); }

// The grid is read only when refreshState reports data. Any failure, in the state part or in the
// table read, leaves the grid with no rows.
void DStatsDlgIP1577PG::refreshPage(bool clear) {
  if (refreshState(0, clear) == 1) {
    if (grid_->refresh(clear) == 0) grid_->empty();
  } else {
    grid_->empty();
  }
}

// -------------------------------------------------------------- state part

int DStatsDlgIP1577PG::refreshState(int unit, bool clear) {
  // Without an information object, the lamp and totals are left as they are, and 1 is returned.
  // The grid's refresh then returns 0, so refreshPage still empties the grid.
  if (!info_) return 1;
  info_->setLinkUnit(static_cast<std::uint8_t>(adapter_), static_cast<std::uint8_t>(unit));
  if (const std::uint8_t* reply = info_->getIpState()) {
    ip_state_reply s;
    std::memcpy(&s, reply, sizeof s);  // the buffer serves the next request too
    // server_up counts only in state 1, so a change of that word in any other state does not
    // redraw the lamp.
    const bool serverUp = s.state == 1 && s.server_up != 0;
    // The lamp and noData_ change only when the state or serverUp differs from the last reply. For
    // example, going from 1/server up to 1/server down redraws the lamp unlit. An unchanged reply
    // keeps the previous noData_.
    if (s.state != lastState_ || serverUp != lastServerUp_) {
      lastState_ = s.state;
      lastServerUp_ = serverUp;
      const IpLampLook look = ipLampLook(s);
      showLook(look);
      noData_ = look.noData ? 1 : 0;
    }
  } else {
    lamp_->disable();
    noData_ = 1;
    // Also needed when the state is the same as before the failure: that reply must still enable
    // the lamp again and clear noData_.
    lastState_ = -1;  // the next reply sets the lamp afresh
    lastServerUp_ = false;
  }
  if (noData_ == 0) {
    if (const std::uint8_t* reply = info_->getIpStats()) {
      ip_stats_reply stats;
      std::memcpy(&stats, reply, sizeof stats);
      const auto totals = ipTotals(stats);
      for (int i = 0; i < kIpTotals; ++i) {
        // With clear, each baseline becomes the current total, so every field shows 0 right after
        // Clear.
        if (clear) baseline_[i] = totals[i];
        setTextIfChanged(totals_[i], counterText(totals[i], baseline_[i]));
      }
      return 1;
    }
  }
  // Reached when there is no data or the statistics read fails. The totals are blanked and 0 is
  // returned, so refreshPage empties the grid too, while the lamp keeps its look.
  emptyTotals();
  return 0;
}

void DStatsDlgIP1577PG::showLook(const IpLampLook& look) { showLamp(lamp_, look.enabled, look.lit); }

void DStatsDlgIP1577PG::emptyTotals() {
  for (myEdit* e : totals_) setTextIfChanged(e, "");
}
