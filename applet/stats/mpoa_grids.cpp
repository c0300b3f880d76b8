// The MPOA page's grids: their columns as tables, the coded values' texts,
// and the four refreshes. The VCC grid lists only the VCCs whose remote
// address the other three grids entered into the list this tick, and keeps
// per-VCI baselines of its packet counters that Clear sets.
// Divisions: tables and texts; the shared grid; MPS; ingress; egress; VCC.
#include "applet/stats/mpoa_grids.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <vector>

#include "applet/model/atm_devices.h"
#include "applet/base/addr_text.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/mpoa_addr_list.h"
#include "applet/stats/mpoa_ids.h"
#include "dai/dai_replies.h"
#include "applet/stats/timer_page.h"

namespace {

// ---------------------------------------------------------- tables and texts

constexpr int kAttrRows = 0x7FFF;  // "all rows" of an alignment

// Sample texts that size each column: entry c-1 sets column c. Every grid has one column more than
// its refresh fills; that last column has an empty sample and a title of a single space.
constexpr MpoaGrid::Column kMpsColumns[] = {
    {"88:88:88:88:88:88"}, {"00000000888888888888888888-888888888888/88"}, {"Keep Alive"}, {""}};
constexpr MpoaGrid::Column kIngressColumns[] = {
    {"255.255.255.251"}, {"Refreshing"}, {"Hold Time"}, {"Frames SC"}, {"Frames Lane"}, {"MPS Index"},
    {"Egress MPC"},      {"00000000888888888888888888-888888888888/88"}, {""}};
constexpr MpoaGrid::Column kEgressColumns[] = {
    {"Bridging"}, {"Hold Time"}, {"MPS Index"}, {"XRx PacketsX"}, {"00000088888888888888888888-888888888888/80"},
    {"88888888"}, {"88888888 88888888 88888888 88888888 88888888 88888888 88888888 "}, {""}};
constexpr MpoaGrid::Column kVccColumns[] = {
    {"255/4888"}, {"00000088888888888888888888-888888888888/80"}, {"ABR"}, {"Time Out"},
    {"XTx PacketsX"}, {"XRx PacketsX"}, {""}};

// A coded value and its text; lookups return the first equal value.
struct Name {
  unsigned value;
  const char* text;
};
constexpr Name kIngressStates[] = {{0, "NULL"},      {1, "CACHED"},     {2, "QUERY"},    {3, "Resolved"},
                                   {4, "Refreshing"}, {5, "LIMBO"},      {6, "Hold Down"}};
constexpr Name kEgressStates[] = {{0, "NULL"}, {1, "Imposing"}, {2, "ACTIVE"}, {3, "Bridging"}, {4, "Purging"}};
// Service categories are single values 0, 1, 2, 4 and 8. Any other, such as 3, is shown as "3?".
constexpr Name kServices[] = {{0, "-"}, {1, "UBR"}, {2, "VBR"}, {4, "CBR"}, {8, "ABR"}};

// nullptr when the value is absent, so each caller picks its own fallback.
template <std::size_t N>
const char* nameOf(const Name (&names)[N], unsigned value) {
  for (const Name& n : names)
    if (n.value == value) return n.text;
  return nullptr;
}

// Unnamed states show in hex: 9 gives "0x9".
std::string hexState(unsigned v) {
  std::ostringstream s;
  s << "0x" << std::hex << v;
  return s.str();
}

// +v promotes a uint8_t to int, so it prints as a number rather than a character. width
// right-aligns with spaces: dec(5, 3) gives "  5".
template <class T>
std::string dec(T v, int width = 0) {
  std::ostringstream s;
  s << std::setfill(' ') << std::setw(width) << +v;
  return s.str();
}

// "vpi/vci": the adapter's configured VPI and the VC's VCI.
std::string vpiVci(int adapter, std::uint16_t vci) {
  // The VPI is padded to 3 and the VCI, read as signed 16-bit, to 4: VPI 0 and VCI 32 give "  0/
  // 32".
  const auto vpi = static_cast<std::uint32_t>(atmDevices.phy[adapter].vpi);
  return dec(vpi, 3) + "/" + dec(static_cast<std::int16_t>(vci), 4);
}

// The hex form is the key the address list sorts and matches on; the display form goes into the
// grid cell.
struct AtmText {
  char hex[ATM_ADDR_DIGITS + 1];
  char display[128];
  explicit AtmText(const std::uint8_t* bytes) {
    atmAddressToHex(bytes, hex);
    formatAtmAddressTo(hex, display);
  }
};

// Copies the i-th row out of the reply at offset i·sizeof(Row), computed in size_t. Copying,
// rather than casting a pointer, is used because the byte buffer gives no alignment for Row.
template <class Row>
Row rowAt(const std::uint8_t* data, int i) {
  Row r;
  std::memcpy(&r, data + static_cast<std::size_t>(i) * sizeof(Row), sizeof r);
  return r;
}

}  // namespace

// Ingress state 3 reads "Resolved"; 7 reads "0x7".
std::string mpoaIngressStateText(std::uint16_t state) {
  const char* n = nameOf(kIngressStates, state);
  return n ? n : hexState(state);
}

std::string mpoaEgressStateText(std::uint16_t state) {
  const char* n = nameOf(kEgressStates, state);
  return n ? n : hexState(state);
}

std::string mpoaServiceText(std::uint8_t category) {
  const char* n = nameOf(kServices, category);
  return n ? n : std::to_string(category) + "?";
}

// Two lowercase hex digits per byte, with a space after each fourth byte. Bytes aa bb cc dd ee
// give "aabbccdd ee"; length 0 gives an empty text.
std::string mpoaDllHeaderText(const std::uint8_t* bytes, int length) {
  std::ostringstream s;
  s << std::hex << std::setfill('0');
  for (int i = 0; i < length; ++i) {
    s << std::setw(2) << unsigned{bytes[i]};
    if (i % 4 == 3) s << ' ';
  }
  return s.str();
}

// ----------------------------------------------------------- the shared grid

MpoaGrid::MpoaGrid(zWindow* page, int id, int cols, int titlesId, const Column* columns, AtmAddrList* list)
    : MpoaGridModel(cols), myTable(page, id, owned.get()), list_(list) {
  setColTitles(titlesId, cols);
  // The extra last column gets a single space as its title.
  model()->setColTitle(cols, " ");
  // Columns 1..cols are sized from their samples, and column 0 from "88".
  for (int c = 1; c <= cols; ++c) sizeColumn(c, columns[c - 1].sample);
  sizeColumn(0, "88");
}

MpoaGrid::~MpoaGrid() = default;

// The number of whole rows of that size the reply holds.
int MpoaGrid::answeredRows(const reqParam& request, std::size_t rowSize) {
  return static_cast<int>(request.rowsHeld(rowSize));
}

// ------------------------------------------------------------------------ MPS

MPOAPGMPS_TBL::MPOAPGMPS_TBL(zWindow* page, int id, AtmAddrList* list, mpcInfo* info)
    : MpoaGrid(page, id, 4, IDR_MPOA_MPS_TITLES, kMpsColumns, list), info_(info) {
  // The Keep Alive column (3) is centred for rows 1 through kAttrRows.
  model()->add(std::make_unique<zTableTextAlignmentAttr>(zTableRange{3, 1, 3, kAttrRows},
                                                         zTableTextAlignmentAttr::Centre));
}

bool MPOAPGMPS_TBL::refresh(int adapter, int client, bool) {
  if (!info_) return false;
  // The query takes no link or unit of its own, so they are set on the request object first.
  info_->setLinkUnit(static_cast<std::uint8_t>(adapter), static_cast<std::uint8_t>(client));
  const std::uint8_t* data = info_->getMpsTable();
  // A failed query returns false and leaves the grid's rows and cells from the last refresh.
  if (!data) return false;
  const int rows = answeredRows(*info_, sizeof(mpc_mps_row));
  // The grid is sized to the reply before its cells are written. Grid rows count from 1; reply
  // rows count from 0.
  setRows(rows);
  for (int i = 0; i < rows; ++i) {
    const auto r = rowAt<mpc_mps_row>(data, i);
    const int row = i + 1;
    char mac[32];
    setCellText({1, row}, formatMacAddressTo(r.mac, mac));
    const AtmText atm(r.atm);
    setCellText({2, row}, atm.display);
    // Each MPS address enters the list with its 1-based grid row. A VCC is matched to it only if
    // this insert comes before the VCC refresh of the same tick.
    list_->insert(atm.hex, row, MpoaMps);
    setCellText({3, row}, dec(r.keep_alive, 7));
  }
  redraw();
  return true;
}

// -------------------------------------------------------------------- ingress

MPOAPGingressTBL::MPOAPGingressTBL(zWindow* page, int id, AtmAddrList* list, mpcInfo* info)
    : MpoaGrid(page, id, 9, IDR_MPOA_INGRESS_TITLES, kIngressColumns, list), info_(info) {}

bool MPOAPGingressTBL::refresh(int adapter, int client, bool) {
  if (!info_) return false;
  info_->setLinkUnit(static_cast<std::uint8_t>(adapter), static_cast<std::uint8_t>(client));
  const std::uint8_t* data = info_->getIngressTable();
  if (!data) return false;
  const int rows = answeredRows(*info_, sizeof(mpc_ingress_row));
  setRows(rows);
  for (int i = 0; i < rows; ++i) {
    const auto r = rowAt<mpc_ingress_row>(data, i);
    const int row = i + 1;
    ipv4Address ip;
    std::memcpy(ip.octets, r.ip, sizeof ip.octets);
    setCellText({1, row}, ip.format(0));
    setCellText({2, row}, mpoaIngressStateText(r.state));
    // Hold time is read as signed 16-bit, and the frame counts as signed 32-bit.
    setCellText({3, row}, dec(static_cast<std::int16_t>(r.hold_time)));
    setCellText({4, row}, dec(static_cast<std::int32_t>(r.frames_sc)));
    setCellText({5, row}, dec(static_cast<std::int32_t>(r.frames_lane)));
    // The MPS index is shown from 1: driver index 0 appears as 1.
    setCellText({6, row}, dec(static_cast<std::int16_t>(r.mps_index) + 1));
    setCellText({7, row}, vpiVci(adapter, r.vci));
    const AtmText atm(r.egress_atm);
    setCellText({8, row}, atm.display);
    // Entered under MpoaIngress. An address already entered by the MPS grid keeps its MPS row and
    // gains this one.
    list_->insert(atm.hex, row, MpoaIngress);
  }
  redraw();
  return true;
}

// --------------------------------------------------------------------- egress

MPOAPGegressTBL::MPOAPGegressTBL(zWindow* page, int id, AtmAddrList* list, mpcInfo* info)
    : MpoaGrid(page, id, 8, IDR_MPOA_EGRESS_TITLES, kEgressColumns, list), info_(info) {
  // The DLL header column (7) is left-aligned for all rows.
  model()->add(std::make_unique<zTableTextAlignmentAttr>(zTableRange{7, 1, 7, kAttrRows},
                                                         zTableTextAlignmentAttr::Left));
}

bool MPOAPGegressTBL::refresh(int adapter, int client, bool) {
  if (!info_) return false;
  info_->setLinkUnit(static_cast<std::uint8_t>(adapter), static_cast<std::uint8_t>(client));
  const std::uint8_t* data = info_->getEgressTable();
  if (!data) return false;
  const int rows = answeredRows(*info_, sizeof(mpc_egress_row));
  setRows(rows);
  for (int i = 0; i < rows; ++i) {
    const auto r = rowAt<mpc_egress_row>(data, i);
    const int row = i + 1;
    setCellText({1, row}, mpoaEgressStateText(r.state));
    setCellText({2, row}, dec(static_cast<std::int16_t>(r.hold_time)));
    setCellText({3, row}, dec(static_cast<std::int16_t>(r.mps_index) + 1));
    setCellText({4, row}, dec(r.packets));
    const AtmText atm(r.ingress_atm);
    setCellText({5, row}, atm.display);
    list_->insert(atm.hex, row, MpoaEgress);
    std::ostringstream id;
    // Eight hex digits with leading zeros: 0x1a gives "0000001a".
    id << std::hex << std::setfill('0') << std::setw(8) << r.cache_id;
    setCellText({6, row}, id.str());
    // The length byte can name more bytes than the row holds.
    const int length = std::min<int>(r.dll_len, sizeof r.dll);
    setCellText({7, row}, mpoaDllHeaderText(r.dll, length));
  }
  redraw();
  return true;
}

// ------------------------------------------------------------------------ VCC

namespace {
unsigned vciKeyHash(const std::int16_t& key) { return static_cast<unsigned>(key); }
constexpr std::size_t kBaselineBuckets = 64;
}  // namespace

MPOAPGVCCTBL::MPOAPGVCCTBL(zWindow* page, int id, AtmAddrList* list, int adapter)
    : MpoaGrid(page, id, 7, IDR_MPOA_VCC_TITLES, kVccColumns, list),
      txBaseline_(vciKeyHash, kBaselineBuckets),
      rxBaseline_(vciKeyHash, kBaselineBuckets) {
  // Built only when the device is ready at construction; otherwise every refresh returns false.
  if (statsDeviceReady(adapter)) info_ = std::make_unique<vccInfo>(hDevice, static_cast<std::uint8_t>(adapter));
}

MPOAPGVCCTBL::~MPOAPGVCCTBL() = default;

bool MPOAPGVCCTBL::refresh(int adapter, int client, bool clear) {
  if (!info_) return false;
  const std::uint8_t* data = info_->getVcTable(static_cast<std::uint8_t>(adapter), static_cast<std::uint8_t>(client));
  if (!data) return false;
  const int rows = answeredRows(*info_, sizeof(mpc_vc_row));
  // The listed rows first, so the grid is sized before its cells are written.
  std::vector<mpc_vc_row> listed;
  for (int i = 0; i < rows; ++i) {
    const auto r = rowAt<mpc_vc_row>(data, i);
    // Only VCs of kind 'P', 'Q' or 'R' are considered.
    if (r.kind != 'P' && r.kind != 'Q' && r.kind != 'R') continue;
    char hex[ATM_ADDR_DIGITS + 1];
    atmAddressToHex(r.remote, hex);
    std::uint32_t pos = 0;
    // Rows whose remote address no other grid entered this tick are left out; find alone adds
    // nothing to the list.
    if (!list_->find(hex, pos)) continue;
    listed.push_back(r);
    // listed.size() after the push is this VC's 1-based grid row. The address is already present,
    // so insert only sets its VCC row, and a second VC to the same address replaces the first
    // one's row.
    list_->insert(hex, static_cast<std::int32_t>(listed.size()), MpoaVcc);
  }
  const int n = static_cast<int>(listed.size());
  setRows(n);
  for (int i = 0; i < n; ++i) {
    const mpc_vc_row& r = listed[i];
    const int row = i + 1;
    setCellText({1, row}, vpiVci(adapter, r.vci));
    setCellText({2, row}, AtmText(r.remote).display);
    setCellText({3, row}, mpoaServiceText(r.svc_category));
    setCellText({4, row}, dec(static_cast<std::int16_t>(r.timeout)));
    // Baselines are keyed by VCI plus one as a signed 16-bit value, so each VC keeps its own pair
    // across ticks, whatever grid row it lands on.
    const auto key = static_cast<std::int16_t>(r.vci + 1);
    // Clear stores the current counters as the baseline, so this refresh shows 0 and later ones
    // show the count since.
    if (clear) {
      txBaseline_[key] = r.tx;
      rxBaseline_[key] = r.rx;
    }
    std::uint32_t tx0 = 0, rx0 = 0;
    // A VCI with no baseline keeps 0 and shows the driver's raw count; baseline 1000 with count
    // 1250 shows 250.
    txBaseline_.findValue(key, tx0);
    rxBaseline_.findValue(key, rx0);
    setCellText({5, row}, dec(r.tx - tx0));
    setCellText({6, row}, dec(r.rx - rx0));
  }
  redraw();
  return true;
}
