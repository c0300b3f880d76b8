// The LEC page's grids: their construction from the title lists and sample
// widths, and the refreshes that write only changed cells. Replies are
// copied out before the next request reuses the buffer.
// Divisions: shared; control grid; LE-ARP grid.
#include "applet/stats/lec_grids.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "applet/base/addr_text.h"
#include "applet/model/atm_devices.h"
#include "applet/stats/lec_ids.h"
#include "dai/dai_replies.h"
#include "applet/stats/timer_page.h"
#include "applet/base/shell_globals.h"

namespace {

// ------------------------------------------------------------------ shared

constexpr const char* kPrefixSample = "00:00:00:00:00:00:00:00:00:00:00:00:00";
constexpr const char* kEsiSample = "00:00:00:00:00:00-00";

std::int32_t configuredVpi(int adapter) {
  return adapter >= 0 && adapter < MAX_ADAPTERS ? atmDevices.phy[adapter].vpi : 0;
}

unsigned vciHash(const std::int16_t& vci) { return static_cast<unsigned>(vci); }

}  // namespace

// ------------------------------------------------------------ control grid

LECPGLES_BUSTBL::LECPGLES_BUSTBL(zWindow* parent, int id, int adapter, bool ready)
    : LecGridModel(kCols, kFixedRows + 1), myTable(parent, id, ownedModel.get()), adapter_(adapter) {
  setColTitles(IDR_LEC_CTL_COL_TITLES, kCols);
  setRowTitles(IDR_LEC_CTL_ROW_TITLES, kFixedRows + 1);
  sizeColumns({{0, "Multicast Fwd #64"},
               {1, "255/8888"},
               {2, "ABRx"},
               {3, "Rx Packets "},
               {4, "Rx Packets "},
               {5, kPrefixSample},
               {6, kEsiSample}});
  if (ready) {
    const auto link = static_cast<std::uint8_t>(adapter);
    lec_ = std::make_unique<lecInfo>(hDevice, link, 0);
    vcc_ = std::make_unique<vccInfo>(hDevice, link, 0);
  }
}

LECPGLES_BUSTBL::~LECPGLES_BUSTBL() = default;

void LECPGLES_BUSTBL::empty() {
  setRows(0);
  redraw();
}

int LECPGLES_BUSTBL::refresh(int client, bool clear) {
  if (!lec_ || client < 0 || client >= MAX_CLIENTS) return 0;
  lec_->setLinkUnit(static_cast<std::uint8_t>(adapter_), static_cast<std::uint8_t>(client));
  const std::uint8_t* reply = lec_->getLecStats();
  if (!reply) return 0;
  LecStatsReply s;
  std::memcpy(&s, reply, sizeof s);
  // The driver's count is taken as it is, up to the rows the grid keeps.
  const int n = static_cast<int>(std::min<std::uint32_t>(s.mcast_fwd_count, LEC_MAX_MCAST_FWD));
  setRows(n + kFixedRows);

  struct Connection {
    std::uint16_t vci;
    const std::uint8_t* address;
  };
  Connection rows[kMaxRows] = {
      {s.ctl_direct_vci, s.ctl_direct_addr},
      {s.ctl_distribute_vci, s.ctl_distribute_addr},
      {s.mcast_send_vci, s.mcast_send_addr},
  };
  for (int k = 0; k < n; ++k) rows[kFixedRows + k] = {s.mcast_fwd_vci[k], s.mcast_fwd_addr[k]};

  const std::int32_t vpi = configuredVpi(adapter_);
  for (int i = 0; i < n + kFixedRows; ++i) {
    if (rows[i].vci == 0) continue;
    const int r = i + 1;
    setCellText({1, r}, vpiVciText(vpi, rows[i].vci));
    const LecAddrTexts a = lecAddrTexts(rows[i].address);
    setCellText({5, r}, a.prefix);
    setCellText({6, r}, a.esiSel);
    if (i >= kFixedRows) {
      const std::string title = lecMulticastFwdTitle(i - kFixedRows + 1, n);
      if (model()->rowTitle(r) != title) model()->setRowTitle(r, title);
    }
  }

  if (vcc_) {
    vcc_->setLinkUnit(static_cast<std::uint8_t>(adapter_), static_cast<std::uint8_t>(client));
    if (vcc_->getVcTable()) {
      for (int i = 0; i < n + kFixedRows; ++i) {
        if (rows[i].vci == 0) continue;
        const std::uint8_t* found = vcc_->findVc(rows[i].vci);
        if (!found) continue;
        LecVcRow vc;
        std::memcpy(&vc, found, sizeof vc);
        const int r = i + 1;
        setCellText({2, r}, lecServiceText(vc.svc_category));
        if (clear) {
          txBase_[client][i] = vc.tx;
          rxBase_[client][i] = vc.rx;
        }
        setCellText({3, r}, counterText(vc.tx, txBase_[client][i]));
        setCellText({4, r}, counterText(vc.rx, rxBase_[client][i]));
      }
    }
  }
  redraw();
  return 1;
}

// ------------------------------------------------------------- LE-ARP grid

LECPGLECTBL::LECPGLECTBL(zWindow* parent, int id, int adapter, bool ready)
    : LecGridModel(kCols, 20),
      myTable(parent, id, ownedModel.get()),
      adapter_(adapter),
      txBase_(vciHash, 64),
      rxBase_(vciHash, 64) {
  setColTitles(IDR_LEC_ARP_COL_TITLES, kCols);
  sizeColumns({{0, "99"},
               {1, "00:00:00:00:00:00"},
               {2, "VPI/VCI"},
               {3, "ABRx"},
               {4, "Rx Packets "},
               {5, "Rx Packets "},
               {6, kPrefixSample},
               {7, kEsiSample}});
  if (ready) lec_ = std::make_unique<lecInfo>(hDevice, static_cast<std::uint8_t>(adapter), 0);
}

LECPGLECTBL::~LECPGLECTBL() = default;

void LECPGLECTBL::empty() {
  markNotReadRow(0);
  setRows(0);
  redraw();
}

std::string LECPGLECTBL::notReadText() const { return notReadRow_ ? model()->text({1, notReadRow_}) : std::string(); }

void LECPGLECTBL::markNotReadRow(int row) {
  if (row == notReadRow_) return;
  for (zTableAttr** a : {&notReadSpan_, &notReadAlign_})
    if (*a) {
      model()->remove(*a);
      *a = nullptr;
    }
  notReadRow_ = row;
  if (!row) return;
  const zTableRange across{1, row, kCols, row};
  notReadSpan_ = model()->add(std::make_unique<zTableSpanAttr>(across));
  notReadAlign_ = model()->add(std::make_unique<zTableTextAlignmentAttr>(across, zTableTextAlignmentAttr::Left));
}

// The whole LE-ARP table, read a record's worth of rows at a time: one
// record holds 909 rows, a driver's table may hold more. Each read is a
// whole number of the request layer's passes (13 rows each), since every
// pass takes its full count from the driver, which goes on from where the
// last pass stopped. Answers false when a read failed; `counted` is what the
// driver said it has.
bool LECPGLECTBL::readAll(std::vector<LeArpRow>& rows, std::size_t& counted) {
  constexpr std::size_t kPass = DAI_CHUNK_BYTES / sizeof(LeArpRow);
  constexpr std::size_t kMost = (DAI_MAX_RECORD - sizeof(req_param_t)) / sizeof(LeArpRow) / kPass * kPass;
  lec_->header()->row_marker = 1;
  counted = lec_->getLecTableNRows(static_cast<std::uint8_t>(adapter_), lec_->header()->unit);
  if (counted == 0) return false;
  rows.clear();
  rows.reserve(counted);
  for (std::size_t first = 1; first <= counted;) {
    const std::size_t count = std::min(kMost, counted - first + 1);
    if (!lec_->getLecTableRows(static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(count))) return false;
    const std::vector<LeArpRow> answer = lec_->rowsAs<LeArpRow>();
    const std::size_t got = answer.size();
    rows.insert(rows.end(), answer.begin(), answer.end());
    if (got < count) break;  // the driver has no more than that now
    first += count;
  }
  return true;
}

int LECPGLECTBL::refresh(int client, bool clear) {
  if (!lec_ || client < 0) return 0;
  lec_->setLinkUnit(static_cast<std::uint8_t>(adapter_), static_cast<std::uint8_t>(client));
  std::vector<LeArpRow> rows;
  std::size_t counted = 0;
  if (!readAll(rows, counted)) return 0;
  const int n = static_cast<int>(rows.size());
  // A read cut short says so in a last row rather than passing for the whole table.
  const int missing = static_cast<int>(counted) - n;
  const int shown = n + (missing > 0 ? 1 : 0);
  setRows(shown);
  // Row titles as wide as the largest row number.
  const int titleWidth = textExtent(std::to_string(std::max(shown, 99))).width() + kPad;
  if (colWidth(0) != titleWidth) setColWidth(0, titleWidth);

  const std::int32_t vpi = configuredVpi(adapter_);
  char mac[32];
  for (int i = 0; i < n; ++i) {
    const LeArpRow& e = rows[static_cast<std::size_t>(i)];
    const int r = i + 1;
    setCellText({1, r}, formatMacAddressTo(e.mac, mac));
    setCellText({2, r}, vpiVciText(vpi, e.vci));
    setCellText({3, r}, lecServiceText(e.svc_category));
    const auto key = static_cast<std::int16_t>(e.vci);
    if (clear) {
      txBase_[key] = static_cast<std::int32_t>(e.tx_pkts);
      rxBase_[key] = static_cast<std::int32_t>(e.rx_pkts);
    }
    std::int32_t tx = 0, rx = 0;
    txBase_.findValue(key, tx);
    rxBase_.findValue(key, rx);
    setCellText({4, r}, counterText(e.tx_pkts, static_cast<std::uint32_t>(tx)));
    setCellText({5, r}, counterText(e.rx_pkts, static_cast<std::uint32_t>(rx)));
    if (e.kind == 1) {
      const LecAddrTexts a = lecAddrTexts(e.atm);
      setCellText({6, r}, a.prefix);
      setCellText({7, r}, a.esiSel);
    } else {
      setCellText({6, r}, LEC_PVC_PREFIX_TEXT);
      setCellText({7, r}, LEC_PVC_ESI_TEXT);
    }
  }
  if (missing > 0) {
    setCellText({1, shown}, std::to_string(missing) + " more rows not read");
    for (int c = 2; c <= kCols; ++c) setCellText({c, shown}, "");
  }
  markNotReadRow(missing > 0 ? shown : 0);
  redraw();
  return 1;
}
