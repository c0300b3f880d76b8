// Request kinds of the boards: the VC table and board information (0x01),
// boards, AAL driver and framer (0x81), physical layer and redundant link
// (0x82), and the MPOA client's tables and counters (0x101).
#include <algorithm>
#include "dai/dai_records.h"
#include "dai/dai_replies.h"
#include "sim/kinds.h"

namespace sim {
namespace {

// Answers the board-level request kinds through the KINDS table that boardKinds() hands out, one
// row per kind with its smallest record, scope and handler. Most handlers lay a reply struct over
// the record body with Ctx::as or write 32-bit words into it, reading each counter at the
// adapter's up() time. Table kinds pass a row builder to answerRowCount or answerRows; the builder
// calls RowSink::next() before every row, so one builder serves both the count and the windowed
// read. Setters check their input and report a bad value through Ctx::status, leaving the model as
// it was.
constexpr std::uint16_t H = sizeof(req_param_t);

// Counters are read at the adapter's up() value for this moment, not at the raw request time.
double up(Ctx& c) { return c.adapter().up(c.now); }

// Each (offset, counter) pair becomes one 32-bit word at that byte offset. A word that would run
// past the body is skipped: offset 60 in a 62-byte body needs 64 bytes, so it is left untouched.
void writeWords(Ctx& c, const WordBlock& b, double t) {
  for (auto& [off, counter] : b.words) {
    std::uint32_t v = counter.at(t);
    if (off + 4u <= c.bodySize()) std::memcpy(c.body() + off, &v, 4);
  }
}

// ------------------------------------------------------------------ 0x01

// The VC table in VCI order (the scenario's before the clients' at one
// VCI). Counting needs no order; a read sorts small keys in a buffer each
// thread keeps, never the VCs themselves.
void vcRows(Ctx& c, RowSink& sink) {
  const Adapter& a = c.adapter();
  if (sink.counting()) {
    // Counting only has to advance the sink vcCount times, so rows() equals the table size without
    // building or sorting any refs.
    for (std::size_t n = vcCount(a, c.now); n; --n) sink.next();
    return;
  }
  // The buffers are reused across calls and cleared first; being thread_local, the lambda below
  // reaches them without capturing anything.
  thread_local std::vector<VcRef> refs;
  thread_local std::vector<std::uint64_t> order;  // VCI, then position
  refs.clear();
  order.clear();
  forEachVc(a, c.now, [](const VcRef& v) {
    // The key holds the VCI in the high 32 bits and the position in the low 32, so VCI 5 at
    // position 2 becomes (5 << 32) | 2. Sorting therefore orders by VCI, and at equal VCIs keeps
    // forEachVc's order, which puts the scenario's VC first.
    order.push_back(std::uint64_t{v.vci} << 32 | refs.size());
    refs.push_back(v);
  });
  std::sort(order.begin(), order.end());
  double t = up(c);
  for (std::uint64_t key : order) {
    // next() runs for every key, including unwanted ones, so the window counts positions over the
    // whole sorted table.
    if (!sink.next()) continue;
    // The low 32 bits give back the VC's position in refs.
    const VcRef& v = refs[key & 0xFFFFFFFFu];
    LecVcRow r{};
    r.vci = v.vci;
    r.kind = v.kind;
    r.svc_category = v.svc;
    r.timeout = v.timeout;
    // A client's VC points at forEachVc's zero counter, so its tx and rx come from that shared
    // counter.
    r.tx = v.tx->at(t);
    r.rx = v.rx->at(t);
    // remote is never null: PVCs point at forEachVc's empty address.
    std::copy(v.remote->begin(), v.remote->end(), r.remote);
    sink.put(r);
  }
}

void vcTableCount(Ctx& c) { answerRowCount(c, vcRows, GET_VC_TBL); }
void vcTableRead(Ctx& c) { answerRows(c, vcRows, VC_TBL_ROW); }

void brdInfo(Ctx& c) {
  auto& r = c.as<brd_info>();
  r = {c.adapter().maxVc, c.adapter().bufMem, c.adapter().chipType};
}

// ------------------------------------------------------------------ 0x81

void brdsState(Ctx& c) {
  // Clearing first matters because the loop only adds. For example, boards 0 and 2 present give
  // nbrds 2 and brds_present 0x5.
  auto& r = c.as<brds_state>();
  r = {};
  for (int n = 0; n < MAX_ADAPTERS; ++n)
    if (c.m.adapters[n].present) {
      ++r.nbrds;
      r.brds_present |= static_cast<std::uint16_t>(1u << n);
    }
  r.brds_status = c.m.brdsStatus;
}

void brdsMacAddr(Ctx& c) {
  auto& r = c.as<brds_macaddr>();
  // If the board is 0, past MAX_ADAPTERS or absent, the reply is INVALID_LINK and the MAC field
  // keeps what the request held.
  int board = r.board - 1;  // counted from 1
  if (board < 0 || board >= MAX_ADAPTERS || !c.m.adapters[board].present)
    return c.status(INVALID_LINK);
  std::copy(c.m.adapters[board].mac.begin(), c.m.adapters[board].mac.end(), r.mac);
}

void aalStats(Ctx& c) { writeWords(c, c.adapter().aal, up(c)); }

void suniStats(Ctx& c) {
  Adapter& a = c.adapter();
  auto& s = c.as<suni_stats>();
  // The counter words go in first, so the named fields below overwrite any word they overlap.
  writeWords(c, a.suni, up(c));
  s.phy_type = a.phyType;
  s.valid = 1;
  // Every alarm state below reads 1 while the link is down and 0 while it is up; carrier_detect is
  // the opposite.
  std::uint32_t down = a.linkUp ? 0 : 1;
  s.carrier_detect = 1 - down;
  s.rsop_lose_state = s.rsop_lofe_state = s.rsop_oofe_state = down;
  s.rlop_lais_state = s.rpop_lop_state = s.rpop_pais_state = down;
  s.racp_hunt_presync = s.failure = down;
  s.ds3_frmr_losv_state = s.ds3_frmr_oofv_state = s.ds3_frmr_redv_state = down;
  s.e3_frmr_losv_state = s.e3_frmr_oofv_state = down;
  // Every second without signal is severely errored and, past ten, unavailable.
  std::uint32_t lost = static_cast<std::uint32_t>(a.down(c.now));
  // For example, 25 seconds down adds 25 to each severely-errored count and 15 to each unavailable
  // count, on top of the words already in the body.
  std::uint32_t unavailable = lost > 10 ? lost - 10 : 0;
  s.sectionSESs += lost;
  s.sectionSEFSs += lost;
  s.lineSESs += lost;
  s.pathSESs += lost;
  s.lineUASs += unavailable;
  s.pathUASs += unavailable;
  s.lineUnAvailableState = s.pathUnAvailableState = down;
}

void packageRev(Ctx& c) {
  auto& r = c.as<package_rev>();
  // snprintf truncates a long revision to fit and always ends the field with a NUL.
  std::snprintf(r.text, sizeof r.text, "%s", c.m.packageRev.c_str());
}

void suniFraming(Ctx& c) {
  std::uint32_t v = c.adapter().framing;
  std::memcpy(c.body(), &v, 4);
}

// The per-VCI counter arrays: 4096 words, one per VCI.
// Only the scenario's VCs carry error counts; the clients' VCs count none.
template <Counter Vc::*Which>
void perVci(Ctx& c) {
  // Each scenario VC below VCI 4096 adds its counter to the word at its VCI, so two VCs sharing a
  // VCI are summed. Other words keep the body's contents. The kind's VCI_ARRAYS size provides room
  // for all 4096 words.
  double t = up(c);
  auto* words = reinterpret_cast<std::uint32_t*>(c.body());
  for (const Vc& v : c.adapter().vcs)
    if (v.vci < 4096) words[v.vci] += (v.*Which).at(t);
}

void cardProperties(Ctx& c) {
  Adapter& a = c.adapter();
  c.as<cardproperties>() = {a.cardType, a.zephRam, static_cast<std::int32_t>(a.bufMem),
                            a.reassembly, static_cast<std::int32_t>(a.phyType)};
}

void rlsStatus(Ctx& c) {
  c.as<rls_status>() = {c.adapter().rls.state, c.adapter().rls.partner};
}

// ------------------------------------------------------------------ 0x82

std::uint32_t word0(Ctx& c) {
  std::uint32_t v;
  // memcpy reads the first body word without laying a uint32 over bytes that may be unaligned.
  std::memcpy(&v, c.body(), 4);
  return v;
}

void setFraming(Ctx& c) {
  std::uint32_t v = word0(c);
  // Only framing values 0 and 1 are accepted.
  if (v > 1) return c.status(DAI_SYS_EINVAL);
  c.adapter().framing = v;
}

void setVpi(Ctx& c) {
  std::uint32_t v = word0(c);
  if (v > 255) return c.status(DAI_AAL_INVALID_VP);
  c.adapter().vpi = v;
}

void setRls(Ctx& c) {
  const auto& r = c.as<rls_req>();
  if (r.board_type != 0 && r.board_type != 1) return c.status(DAI_SYS_EINVAL);
  // The backup must be below MAX_ADAPTERS and must not be the board itself. A negative backup is
  // stored as -1.
  if (r.backup >= MAX_ADAPTERS || r.backup == c.hdr.link) return c.status(DAI_RLS_NOT_CONFIGURED);
  Rls& rls = c.adapter().rls;
  rls.boardType = r.board_type;
  rls.backup = r.backup < 0 ? -1 : r.backup;
  rls.autoSwitch = r.auto_switch;
}

// The status returned by rlsSwitch, success included, becomes the reply status.
void rlsSwitchKind(Ctx& c) { c.status(rlsSwitch(c.m, c.hdr.link)); }

void setMac(Ctx& c) {
  const auto& r = c.as<brds_macaddr>();
  Adapter& a = c.adapter();
  // An all-zero MAC brings back the factory address; anything else is taken as the new address.
  bool factory = std::all_of(r.mac, r.mac + 6, [](std::uint8_t b) { return b == 0; });
  if (factory)
    a.mac = a.factoryMac;
  else
    std::copy(r.mac, r.mac + 6, a.mac.begin());
}

// ----------------------------------------------------------------- 0x101

void mpsRows(Ctx& c, RowSink& sink) {
  for (const MpsEntry& e : c.lec().mpoa.mps) {
    if (!sink.next()) continue;
    mpc_mps_row r{};
    std::copy(e.mac.begin(), e.mac.end(), r.mac);
    std::copy(e.atm.begin(), e.atm.end(), r.atm);
    r.keep_alive = e.keepAlive;
    sink.put(r);
  }
}

void ingressRows(Ctx& c, RowSink& sink) {
  double t = up(c);
  for (const IngressEntry& e : c.lec().mpoa.ingress) {
    if (!sink.next()) continue;
    mpc_ingress_row r{};
    std::copy(e.ip.begin(), e.ip.end(), r.ip);
    r.state = e.state;
    r.frames_sc = e.framesSc.at(t);
    r.frames_lane = e.framesLane.at(t);
    r.hold_time = e.holdTime;
    r.mps_index = e.mpsIndex;
    r.vci = e.vci;
    std::copy(e.egress.begin(), e.egress.end(), r.egress_atm);
    sink.put(r);
  }
}

void egressRows(Ctx& c, RowSink& sink) {
  double t = up(c);
  for (const EgressEntry& e : c.lec().mpoa.egress) {
    if (!sink.next()) continue;
    mpc_egress_row r{};
    std::copy(e.ingress.begin(), e.ingress.end(), r.ingress_atm);
    r.state = e.state;
    r.hold_time = e.holdTime;
    r.mps_index = e.mpsIndex;
    r.packets = e.packets.at(t);
    r.cache_id = e.cacheId;
    r.dll_len = static_cast<std::uint8_t>(e.dll.size());
    std::copy(e.dll.begin(), e.dll.end(), r.dll);
    sink.put(r);
  }
}

// MPOA tables exist only while the client runs MPOA.
template <RowBuilder Rows>
void whileMpoa(Ctx& c, RowSink& sink) {
  // A client not in state 7, or with version below 2, yields no rows, so its count is 0 and a read
  // copies nothing.
  if (lecState(c.adapter(), c.lec(), c.now) != 7 || c.lec().version < 2) return;
  Rows(c, sink);
}

void mpsCount(Ctx& c) { answerRowCount(c, whileMpoa<mpsRows>, GET_MPC_MPS_TBL); }
void mpsRead(Ctx& c) { answerRows(c, whileMpoa<mpsRows>, MPC_MPS_TBL_ROW); }
void ingressCount(Ctx& c) { answerRowCount(c, whileMpoa<ingressRows>, GET_MPC_INGRESS_TBL); }
void ingressRead(Ctx& c) { answerRows(c, whileMpoa<ingressRows>, MPC_INGRESS_TBL_ROW); }
void egressCount(Ctx& c) { answerRowCount(c, whileMpoa<egressRows>, GET_MPC_EGRESS_TBL); }
void egressRead(Ctx& c) { answerRows(c, whileMpoa<egressRows>, MPC_EGRESS_TBL_ROW); }

// The ten counters become ten consecutive 32-bit words at body offsets 0 to 36, each read at up()
// time.
void tenCounters(Ctx& c, const std::array<Counter, 10>& counters) {
  double t = up(c);
  for (int i = 0; i < 10; ++i) {
    std::uint32_t v = counters[i].at(t);
    std::memcpy(c.body() + 4 * i, &v, 4);
  }
}
void mpcLecCounters(Ctx& c) { tenCounters(c, c.lec().mpoa.counters); }
void mpcGlobalCounters(Ctx& c) { tenCounters(c, c.adapter().mpcGlobal); }

// The header plus 4096 four-byte words, one per VCI: H + 16384.
constexpr std::uint16_t VCI_ARRAYS = H + 4096 * 4;

// A kind that lays a struct over the body requires the header plus that struct, so as<T>() always
// has room. Table kinds require only the header, because the row size is passed to answerRows.
constexpr Kind KINDS[] = {
    {GET_VC_TBL_NROWS, H, Scope::Board, vcTableCount},
    {GET_VC_TBL, H, Scope::Board, vcTableRead},
    {GET_BRD_INFO, H + BRD_INFO_SIZE, Scope::Board, brdInfo},
    {GET_BRDS_STATE, H + BRDS_STATE_SIZE, Scope::None, brdsState},
    {GET_BRDS_MACADDR, H + BRDS_MACADDR_SIZE, Scope::None, brdsMacAddr},
    {GET_AAL_DRV_STATS, H + AAL_DRV_STATS_SIZE, Scope::Board, aalStats},
    {GET_SUNI_STATS, H + SUNI_STATS_SIZE, Scope::Board, suniStats},
    {GET_PACKAGE_REV, H + PACKAGE_REV_SIZE, Scope::None, packageRev},
    {GET_SUNI_FRAMING, H + 4, Scope::Board, suniFraming},
    {GET_RZEPH_CER_STATS, VCI_ARRAYS, Scope::Board, perVci<&Vc::crc>},
    {GET_RZEPH_PTE_STATS, VCI_ARRAYS, Scope::Board, perVci<&Vc::pte>},
    {GET_RZEPH_OFL_STATS, VCI_ARRAYS, Scope::Board, perVci<&Vc::ofl>},
    {GET_CARD_PROPERTIES, H + sizeof(cardproperties), Scope::Board, cardProperties},
    {GET_RLS_STATUS, H + RLS_STATUS_SIZE, Scope::Board, rlsStatus},
    {SET_SUNI_FRAMING, H + 4, Scope::Board, setFraming},
    {SET_VPI, H + 4, Scope::Board, setVpi},
    {SET_RLS, H + sizeof(rls_req), Scope::Board, setRls},
    {RLS_SWITCH, H, Scope::Board, rlsSwitchKind},
    {SET_BRDS_MACADDR, H + 7, Scope::Board, setMac},
    {GET_MPC_MPS_TBL_NROWS, H, Scope::Client, mpsCount},
    {GET_MPC_MPS_TBL, H, Scope::Client, mpsRead},
    {GET_MPC_INGRESS_TBL_NROWS, H, Scope::Client, ingressCount},
    {GET_MPC_INGRESS_TBL, H, Scope::Client, ingressRead},
    {GET_MPC_EGRESS_TBL_NROWS, H, Scope::Client, egressCount},
    {GET_MPC_EGRESS_TBL, H, Scope::Client, egressRead},
    {GET_MPC_LEC_CNTRS, H + MPC_LEC_CNTRS_SIZE, Scope::Client, mpcLecCounters},
    {GET_MPC_GLB_CNTRS, H + MPC_GLB_CNTRS_SIZE, Scope::Board, mpcGlobalCounters},
};
}  // namespace

std::span<const Kind> boardKinds() { return KINDS; }

}  // namespace sim
