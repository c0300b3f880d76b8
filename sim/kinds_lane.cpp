// Request kinds of LAN emulation: client configuration and its bridged PVCs
// (0x11), servers (0x12), the configuration server and its mappings (0x13),
// client, server and configuration-server information (0x14 to 0x16), the
// LEC MIB objects with the LE-ARP walk (0x17), LE-ARP changes (0x18), traps.
#include <algorithm>
#include "dai/dai_records.h"
#include "dai/dai_replies.h"
#include "sim/kinds.h"

namespace sim {
namespace {
// Answers the LAN-emulation request kinds through the KINDS table that laneKinds() returns.
// Control commands check their parameters and answer with a status code. When they start a client,
// server or configuration server, they stamp its start time and fill in any address or VCI still
// unset, built from the adapter's signalling address and MAC. Queries lay reply structs over the
// body and report connection details only in the running state: 7 for a client, 1 for a server.
// Tables go through row builders handed to answerRowCount and answerRows. MIB objects are looked
// up by request type in the MIB table, and any number pinned in the client's mib map takes the
// place of its value. The LE-ARP walk moves across every client of every present adapter and
// rewrites the header to name the client where the entry was found.
constexpr std::uint16_t H = sizeof(req_param_t);

double up(Ctx& c) { return c.adapter().up(c.now); }

// The static_assert makes any destination field that is not exactly 20 bytes fail to compile, so
// an address can never be cut short or overrun.
template <std::size_t N>
void copyAddr(const AtmAddr& a, std::uint8_t (&out)[N]) {
  static_assert(N == 20);
  std::copy(a.begin(), a.end(), out);
}

// strnlen stops at max, so a name that fills its field with no NUL gives exactly max characters.
std::string textOf(const char* p, std::size_t max) { return std::string(p, strnlen(p, max)); }

// Checks only the bridged PVCs of every client and the routed PVCs; control VCIs and scenario VCs
// are not counted as in use.
bool vciInUse(const Adapter& a, std::uint16_t vci) {
  for (const Lec& l : a.lec)
    for (const BridgedPvc& p : l.pvcs)
      if (p.vci == vci) return true;
  for (const RoutedPvc& p : a.ip.pvcs)
    if (p.vci == vci) return true;
  return false;
}

// ------------------------------------------------------------------ 0x11

void lecInit(Ctx& c) {
  const auto& r = c.as<lec_req>();
  // Codes 1..5: 1516, 4544, 9234, 18190 and 1580 bytes.
  if (r.mfs < 1 || r.mfs > 5) return c.status(DAI_LEC_PARAM_ERROR);
  Adapter& a = c.adapter();
  Lec& l = c.lec();
  // Re-initialising drops the client's PVCs: the sender adds them again.
  l.pvcs.clear();
  // Setting since to now restarts the timing that lecState works from.
  l.enabled = true;
  l.since = c.now;
  l.holdState = -1;
  // A nonzero lecs means the given address is the configuration server's; otherwise it is the LES
  // itself.
  l.useLecs = r.lecs != 0;
  l.mtu = r.mfs;
  l.elan = textOf(r.lan_name, sizeof r.lan_name);
  l.lanType = r.tokenring ? 2 : 1;
  l.pvcOnly = r.conn_config != 0;
  l.version = r.v2_capable;
  std::copy(r.atm, r.atm + 20, l.server.begin());
  if (l.useLecs)
    l.lecsAddr = l.server;
  else
    l.les = l.server;
  // A client the scenario did not set up gets its addresses and VCIs here.
  if (l.atm == AtmAddr{}) {
    std::copy(a.sig.atm.begin(), a.sig.atm.begin() + 13, l.atm.begin());
    std::copy(a.mac.begin(), a.mac.end(), l.atm.begin() + 13);
    l.atm[19] = c.hdr.unit;
  }
  // Without a LES of its own, the client uses the given server, which may be the configuration
  // server's address.
  if (l.les == AtmAddr{}) l.les = l.server;
  if (l.bus == AtmAddr{}) {
    l.bus = l.les;
    // The BUS is the LES address with its last byte one higher; 0xFF wraps to 0x00.
    l.bus[19] = static_cast<std::uint8_t>(l.les[19] + 1);
  }
  if (!l.ctlDirectVci) {
    // Each unit gets its own block of eight VCIs. For example, unit 2 gets 116 control direct, 117
    // control distribute, 118 multicast send and 119 multicast forward, the last added only if the
    // list is empty.
    std::uint16_t base = static_cast<std::uint16_t>(100 + 8 * c.hdr.unit);
    l.ctlDirectVci = base;
    l.ctlDistributeVci = base + 1;
    l.mcastSendVci = base + 2;
    if (l.mcastForward.empty()) l.mcastForward.emplace_back(base + 3, l.bus);
  }
}

void lecDisable(Ctx& c) {
  Lec& l = c.lec();
  if (!l.enabled) return c.status(DAI_LEC_NOT_ENABLED);
  l.enabled = false;
  // Disabling drops the PVCs but keeps the LE-ARP entries.
  l.pvcs.clear();
}

void pvcAdd(Ctx& c) {
  const auto& r = c.as<brdg_pvc_req>();
  Lec& l = c.lec();
  if (!l.enabled) return c.status(DAI_LEC_NOT_READY_PVC);
  // VCI 0 is refused. A MAC already on this client's PVCs, or a VCI used by any PVC on the
  // adapter, gives DAI_PVC_EXISTS.
  if (!r.VC) return c.status(DAI_INVALID_PVC);
  Mac mac;
  std::copy(r.Addr, r.Addr + 6, mac.begin());
  bool macTaken = std::any_of(l.pvcs.begin(), l.pvcs.end(),
                              [&](const BridgedPvc& p) { return p.mac == mac; });
  if (macTaken || vciInUse(c.adapter(), r.VC)) return c.status(DAI_PVC_EXISTS);
  BridgedPvc p;
  p.mac = mac;
  p.vci = r.VC;
  p.encap = r.Encap;
  p.bcast = r.Bcast;
  p.srvCls = r.Srv_Cls;
  p.pcr = r.PCR;
  // Both add kinds share this handler; the header type tells them apart. A new default clears the
  // flag on every other PVC, so a client has at most one default.
  p.isDefault = c.hdr.type == BRDG_DFLT_PVCADD.type;
  if (p.isDefault)
    for (BridgedPvc& o : l.pvcs) o.isDefault = false;
  l.pvcs.push_back(p);
}

void pvcDel(Ctx& c) {
  const auto& r = c.as<brdg_pvc_req>();
  Lec& l = c.lec();
  auto it = std::find_if(l.pvcs.begin(), l.pvcs.end(),
                         [&](const BridgedPvc& p) { return std::equal(r.Addr, r.Addr + 6, p.mac.begin()); });
  if (it == l.pvcs.end()) return c.status(DAI_LEC_MAC_NOT_FOUND);
  // The PVC is found by MAC; if its VCI differs from the request, it stays and the reply is
  // DAI_VCI_NOT_FOUND.
  if (it->vci != r.VC) return c.status(DAI_VCI_NOT_FOUND);
  l.pvcs.erase(it);
}

void setEnhanced(Ctx& c) {
  std::uint32_t v;
  std::memcpy(&v, c.body(), 4);
  c.lec().enhanced = v != 0;
}

// ------------------------------------------------------------------ 0x12

void lesEnable(Ctx& c) {
  const auto& r = c.as<les_req>();
  Les& s = c.adapter().les[c.hdr.unit];
  // An enabled server is refused before its parameters are checked. mtu must be 1 to 4 and
  // elan_type 1 or 2.
  if (s.enabled) return c.status(DAI_LES_ALREADY_ENABLED);
  if (r.mtu < 1 || r.mtu > 4 || r.elan_type < 1 || r.elan_type > 2)
    return c.status(DAI_LES_PARAM_ERROR);
  s.enabled = true;
  s.since = c.now;
  s.holdState = -1;
  s.elan = textOf(r.elan_name, sizeof r.elan_name);
  s.mtu = static_cast<int>(r.mtu);
  s.lanType = static_cast<int>(r.elan_type);
  s.strictName = r.strict_elan_name != 0;
  s.strictMtu = r.strict_mtu != 0;
  // When unset, the LES gets byte 19 = 0x40 + unit and the BUS 0x60 + unit, so unit 3 gives 0x43
  // and 0x63 on the same prefix and MAC.
  if (s.atm == AtmAddr{}) {
    Adapter& a = c.adapter();
    std::copy(a.sig.atm.begin(), a.sig.atm.begin() + 13, s.atm.begin());
    std::copy(a.mac.begin(), a.mac.end(), s.atm.begin() + 13);
    s.atm[19] = static_cast<std::uint8_t>(0x40 + c.hdr.unit);
    s.bus = s.atm;
    s.bus[19] = static_cast<std::uint8_t>(0x60 + c.hdr.unit);
  }
}

void lesDisable(Ctx& c) {
  Les& s = c.adapter().les[c.hdr.unit];
  if (!s.enabled) return c.status(DAI_LES_NOT_ENABLED);
  s.enabled = false;
}

// ------------------------------------------------------------------ 0x13

void lecsEnable(Ctx& c) {
  const auto& r = c.as<lecs_req>();
  LecsServer& s = c.adapter().lecs;
  if (s.enabled) return c.status(DAI_LECS_ALREADY_ENABLED);
  s.enabled = true;
  // Enabling leaves go false until LECS_GO arrives. The parameters are stored without any check.
  s.go = false;
  s.since = c.now;
  s.holdState = -1;
  std::copy(r.atm, r.atm + 20, s.atm.begin());
  s.elanType = static_cast<int>(r.dflt_elan_type);
  s.ethMtu = static_cast<int>(r.dflt_eth_mtu);
  s.trMtu = static_cast<int>(r.dflt_tr_mtu);
}

void lecsDisable(Ctx& c) {
  LecsServer& s = c.adapter().lecs;
  if (!s.enabled) return c.status(DAI_LECS_NOT_ENABLED);
  s.enabled = s.go = false;
}

void lecsSetAddr(Ctx& c) {
  const auto& r = c.as<lecs_req>();
  // An existing mapping with the same seven bytes only has its LES index replaced, even when the
  // table is full. New mappings stop at 256.
  if (r.les_index >= MAX_CLIENTS) return c.status(DAI_LECS_PARAM_ERROR);
  auto& maps = c.adapter().lecs.mappings;
  auto it = std::find_if(maps.begin(), maps.end(), [&](const LecsMapping& m) {
    return std::equal(r.esi_sel, r.esi_sel + 7, m.esi.begin());
  });
  if (it != maps.end()) {
    it->les = static_cast<std::uint8_t>(r.les_index);
    return;
  }
  if (maps.size() >= 256) return c.status(DAI_LECS_TABLE_FULL);
  LecsMapping m;
  std::copy(r.esi_sel, r.esi_sel + 7, m.esi.begin());
  m.les = static_cast<std::uint8_t>(r.les_index);
  maps.push_back(m);
}

void lecsDelAddr(Ctx& c) {
  const auto& r = c.as<lecs_req>();
  auto& maps = c.adapter().lecs.mappings;
  auto it = std::find_if(maps.begin(), maps.end(), [&](const LecsMapping& m) {
    return std::equal(r.esi_sel, r.esi_sel + 7, m.esi.begin());
  });
  if (it == maps.end()) return c.status(DAI_LECS_NO_ENTRY);
  maps.erase(it);
}

void lecsGo(Ctx& c) {
  LecsServer& s = c.adapter().lecs;
  if (!s.enabled) return c.status(DAI_LECS_NOT_ENABLED);
  s.go = true;
  // Go restarts since, so the timing that lecsState works from counts from go and not from enable.
  s.since = c.now;
}

// ------------------------------------------------------------------ 0x14

void lecStateKind(Ctx& c) {
  int st = lecState(c.adapter(), c.lec(), c.now);
  // The last field is 1 only in state 7.
  c.as<LecStateReply>() = {static_cast<std::uint32_t>(st), {0, 0}, st == 7 ? 1u : 0u};
}

void lecStats(Ctx& c) {
  const Lec& l = c.lec();
  auto& s = c.as<LecStatsReply>();
  copyAddr(l.atm, s.atm);
  s.elan_type = static_cast<std::uint8_t>(l.lanType);
  s.mtu = static_cast<std::uint8_t>(l.mtu);
  std::snprintf(s.elan_name, sizeof s.elan_name, "%s", l.elan.c_str());
  std::copy(c.adapter().mac.begin(), c.adapter().mac.end(), s.mac);
  // Outside state 7 the connection fields keep whatever the body held.
  if (lecState(c.adapter(), l, c.now) == 7) {
    copyAddr(l.les, s.ctl_direct_addr);
    copyAddr(l.les, s.ctl_distribute_addr);
    copyAddr(l.bus, s.mcast_send_addr);
    s.ctl_direct_vci = l.ctlDirectVci;
    s.ctl_distribute_vci = l.ctlDistributeVci;
    s.mcast_send_vci = l.mcastSendVci;
    s.mcast_fwd_count = static_cast<std::uint32_t>(l.mcastForward.size());
    for (std::size_t i = 0; i < l.mcastForward.size(); ++i) {
      s.mcast_fwd_vci[i] = l.mcastForward[i].first;
      copyAddr(l.mcastForward[i].second, s.mcast_fwd_addr[i]);
    }
  }
  s.lane_version = static_cast<std::uint32_t>(l.version);
}

// The LE-ARP table of the applet: the learned entries, then one row per PVC.
void leArpRows(Ctx& c, RowSink& sink) {
  const Lec& l = c.lec();
  // A disabled client has no rows. PVC rows leave kind 0 and an empty ATM address.
  if (!l.enabled) return;
  double t = up(c);
  for (const LeArpEntry& e : l.leArp) {
    if (!sink.next()) continue;
    LeArpRow r{};
    std::copy(e.mac.begin(), e.mac.end(), r.mac);
    r.kind = e.switched ? 1 : 0;
    copyAddr(e.atm, r.atm);
    r.vci = e.vci;
    r.svc_category = e.svc;
    r.tx_pkts = e.tx.at(t);
    r.rx_pkts = e.rx.at(t);
    sink.put(r);
  }
  for (const BridgedPvc& p : l.pvcs) {
    if (!sink.next()) continue;
    LeArpRow r{};
    std::copy(p.mac.begin(), p.mac.end(), r.mac);
    r.vci = p.vci;
    r.svc_category = 1;
    r.tx_pkts = p.tx.at(t);
    r.rx_pkts = p.rx.at(t);
    sink.put(r);
  }
}

void bridgedPvcRows(Ctx& c, RowSink& sink) {
  double t = up(c);
  for (const BridgedPvc& p : c.lec().pvcs) {
    if (!sink.next()) continue;
    brdg_pvc_tbl r{};
    std::copy(p.mac.begin(), p.mac.end(), r.macaddr);
    r.vci = p.vci;
    r.tx_pkts = p.tx.at(t);
    r.rx_pkts = p.rx.at(t);
    r.rate = p.pcr;
    r.encaps = p.encap;
    r.bcast = p.bcast;
    sink.put(r);
  }
}

void leArpCount(Ctx& c) { answerRowCount(c, leArpRows, GET_LEC_TBL); }
void leArpRead(Ctx& c) { answerRows(c, leArpRows, LEC_TBL_ROW); }
void bpvcCount(Ctx& c) { answerRowCount(c, bridgedPvcRows, GET_BRDG_PVC_TBL); }
// The row size is sizeof(brdg_pvc_tbl) itself, not a named row constant.
void bpvcRead(Ctx& c) { answerRows(c, bridgedPvcRows, sizeof(brdg_pvc_tbl)); }

// ------------------------------------------------------------------ 0x15

Les& les(Ctx& c) { return c.adapter().les[c.hdr.unit]; }

void lesStateKind(Ctx& c) {
  int st = lesState(c.adapter(), les(c), c.now);
  c.as<les_state_reply>() = {static_cast<std::uint32_t>(st), 0,
                       st == 1 ? static_cast<std::uint32_t>(les(c).clients.size()) : 0u};
}

void lesStats(Ctx& c) {
  const Les& s = les(c);
  auto& r = c.as<les_stats_reply>();
  copyAddr(s.atm, r.les_atm);
  copyAddr(s.bus, r.bus_atm);
  r.elan_type = static_cast<std::uint8_t>(s.lanType);
  r.mtu = static_cast<std::uint8_t>(s.mtu);
  std::snprintf(r.elan_name, sizeof r.elan_name, "%s", s.elan.c_str());
}

void lesClientRows(Ctx& c, RowSink& sink) {
  // The client table is empty unless the server is in state 1.
  if (lesState(c.adapter(), les(c), c.now) != 1) return;
  double t = up(c);
  for (const LesClient& k : les(c).clients) {
    if (!sink.next()) continue;
    les_client_row r{};
    r.lecid = k.lecid;
    std::copy(k.mac.begin(), k.mac.end(), r.mac);
    copyAddr(k.atm, r.atm);
    r.state = k.state;
    r.cd_vci = k.cdVci;
    r.cd_tx = k.cdTx.at(t);
    r.cd_rx = k.cdRx.at(t);
    r.ms_vci = k.msVci;
    r.ms_tx = k.msTx.at(t);
    r.ms_rx = k.msRx.at(t);
    sink.put(r);
  }
}
void lesCount(Ctx& c) { answerRowCount(c, lesClientRows, GET_LES_TBL); }
void lesRead(Ctx& c) { answerRows(c, lesClientRows, LES_TBL_ROW); }

// ------------------------------------------------------------------ 0x16

void lecsStateKind(Ctx& c) {
  // The second field is always 0.
  c.as<lecs_state_reply>() = {static_cast<std::uint32_t>(lecsState(c.adapter(), c.adapter().lecs, c.now)), 0};
}

void lecsStats(Ctx& c) {
  const LecsServer& s = c.adapter().lecs;
  double t = up(c);
  auto& r = c.as<lecs_stats_reply>();
  copyAddr(s.atm, r.atm);
  r.elan_type = static_cast<std::uint8_t>(s.elanType);
  r.eth_mtu = static_cast<std::uint8_t>(s.ethMtu);
  r.tr_mtu = static_cast<std::uint8_t>(s.trMtu);
  r.registered = s.registered ? 1 : 0;
  r.valid = s.valid.at(t);
  r.invalid = s.invalid.at(t);
  r.rejected = s.rejected.at(t);
  r.made = s.made.at(t);
  r.open = s.open;
}

void lecsRows(Ctx& c, RowSink& sink) {
  for (const LecsMapping& m : c.adapter().lecs.mappings) {
    if (!sink.next()) continue;
    lecs_row r{};
    std::copy(m.esi.begin(), m.esi.end(), r.esi_sel);
    r.les = m.les;
    r.state = m.state;
    sink.put(r);
  }
}
void lecsCount(Ctx& c) { answerRowCount(c, lecsRows, GET_LECS_TBL); }
void lecsRead(Ctx& c) { answerRows(c, lecsRows, LECS_TBL_ROW); }

// ------------------------------------------------------------------ 0x17

using Bytes = std::vector<std::uint8_t>;
// u32 keeps the host's byte order, while u16 always writes the low byte first.
Bytes u32(std::uint32_t v) { return {Bytes(reinterpret_cast<std::uint8_t*>(&v), reinterpret_cast<std::uint8_t*>(&v) + 4)}; }
Bytes u16(std::uint32_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
Bytes addr(const AtmAddr& a) { return Bytes(a.begin(), a.end()); }
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }  // NUL from the cleared body

struct MibObject {
  std::uint16_t object;
  // Only entries of width 2 or 4 can be pinned; the width also sets how a pinned number is
  // encoded.
  std::uint8_t width;  // 4 or 2 for numbers; 0 for addresses and texts
  Bytes (*value)(Ctx&, const Lec&);
};

// The client's stats counters are read at up() time, like the other counters.
std::uint32_t stat(Ctx& c, const Lec& l, int i) { return l.stats[i].at(up(c)); }

// Objects 2 and 3 both report lanType as a single byte and cannot be pinned. Entries with a
// capturing-free lambda keep the table constexpr.
constexpr MibObject MIB[] = {
    {1, 4, [](Ctx&, const Lec& l) { return u32(l.useLecs ? 1 : 2); }},
    {2, 1, [](Ctx&, const Lec& l) { return Bytes{static_cast<std::uint8_t>(l.lanType)}; }},
    {3, 1, [](Ctx&, const Lec& l) { return Bytes{static_cast<std::uint8_t>(l.lanType)}; }},
    {4, 4, [](Ctx&, const Lec& l) { return u32(l.mtu); }},
    {5, 0, [](Ctx&, const Lec& l) { return text(l.elan); }},
    {6, 0, [](Ctx&, const Lec& l) { return addr(l.les); }},
    {7, 4, [](Ctx&, const Lec& l) { return u32(l.mtu); }},
    {8, 0, [](Ctx&, const Lec& l) { return text(l.elan); }},
    {9, 0, [](Ctx&, const Lec& l) { return addr(l.les); }},
    {10, 4, [](Ctx&, const Lec&) { return u32(120); }},
    {11, 4, [](Ctx&, const Lec&) { return u32(1); }},
    {12, 4, [](Ctx&, const Lec&) { return u32(1); }},
    {13, 4, [](Ctx&, const Lec&) { return u32(1200); }},
    {14, 4, [](Ctx&, const Lec&) { return u32(2); }},
    {15, 4, [](Ctx&, const Lec&) { return u32(300); }},
    {16, 2, [](Ctx&, const Lec&) { return u16(15); }},
    {17, 4, [](Ctx&, const Lec&) { return u32(1); }},
    {18, 4, [](Ctx&, const Lec&) { return u32(4); }},
    {19, 4, [](Ctx&, const Lec&) { return u32(6); }},
    {20, 4, [](Ctx&, const Lec&) { return u32(0); }},
    {21, 4, [](Ctx&, const Lec&) { return u32(1); }},
    {22, 4, [](Ctx&, const Lec&) { return u32(0); }},
    {23, 4, [](Ctx&, const Lec&) { return u32(0); }},
    {24, 4, [](Ctx&, const Lec&) { return u32(4); }},
    {25, 0, [](Ctx&, const Lec& l) { return addr(l.atm); }},
    {26, 2, [](Ctx& c, const Lec&) { return u16(c.hdr.unit + 1u); }},
    {27, 4, [](Ctx&, const Lec&) { return u32(0); }},
    {28, 4, [](Ctx&, const Lec&) { return u32(0); }},
    {29, 4, [](Ctx&, const Lec&) { return u32(0); }},
    {30, 4, [](Ctx&, const Lec& l) { return u32(l.useLecs ? 2 : 4); }},
    {31, 4, [](Ctx&, const Lec&) { return u32(0); }},
    {32, 4, [](Ctx& c, const Lec& l) { return u32(stat(c, l, 0)); }},
    {33, 4, [](Ctx& c, const Lec& l) { return u32(stat(c, l, 1)); }},
    {34, 4, [](Ctx& c, const Lec& l) { return u32(stat(c, l, 2)); }},
    {35, 4, [](Ctx& c, const Lec& l) { return u32(stat(c, l, 3)); }},
    {36, 4, [](Ctx& c, const Lec& l) { return u32(stat(c, l, 4)); }},
    {37, 4, [](Ctx& c, const Lec& l) { return u32(stat(c, l, 5)); }},
    {38, 4, [](Ctx& c, const Lec& l) { return u32(stat(c, l, 6)); }},
    {39, 4, [](Ctx& c, const Lec& l) { return u32(lecState(c.adapter(), l, c.now)); }},
    {40, 2, [](Ctx&, const Lec&) { return u16(17); }},
    {41, 2, [](Ctx&, const Lec& l) { return u16(l.ctlDirectVci); }},
    {42, 2, [](Ctx&, const Lec& l) { return u16(l.ctlDistributeVci); }},
    {43, 2, [](Ctx&, const Lec& l) { return u16(l.mcastSendVci); }},
    {44, 2, [](Ctx&, const Lec& l) {
       return u16(l.mcastForward.empty() ? 0 : l.mcastForward.front().first);
     }},
    {45, 0, [](Ctx& c, const Lec&) { return Bytes(c.adapter().mac.begin(), c.adapter().mac.end()); }},
    {46, 0, [](Ctx&, const Lec& l) { return addr(l.atm); }},
    {49, 0, [](Ctx&, const Lec& l) { return addr(l.lecsAddr); }},
};

void mibObject(Ctx& c) {
  const Lec& l = c.lec();
  for (const MibObject& o : MIB) {
    // The search is linear on the header type. A type that matches no entry returns with no data
    // and no status.
    if (o.object != c.hdr.type) continue;
    Bytes v = o.value(c, l);
    auto pinned = l.mib.find(o.object);
    // A pinned number replaces the computed value in the object's width; for example, pinning
    // object 13 to 600 gives u32(600) instead of 1200.
    if (pinned != l.mib.end() && o.width >= 2) v = o.width == 4 ? u32(pinned->second) : u16(pinned->second);
    // The kinds require only a one-byte body, so the size is checked here: a four-byte value in a
    // two-byte body gives INVALID_BUFSIZE.
    if (v.size() > c.bodySize()) return c.status(INVALID_BUFSIZE);
    std::copy(v.begin(), v.end(), c.body());
    return;
  }
}

// The LE-ARP walk: entries of every enabled client in ascending (client
// index, MAC) order, where the client index is link * 16 + unit. A GETNEXT
// takes the asked client's first entry above the MAC, else the first entry
// of the next client that has one; a GET only the asked client's own.
void leArpWalk(Ctx& c) {
  auto& q = c.as<learpentry>();
  Mac mac;
  std::copy(q.mac_addr, q.mac_addr + 6, mac.begin());
  const int from = c.hdr.link * MAX_CLIENTS + c.hdr.unit;
  // A GET looks only at the asked client; a GETNEXT may run on to the last client of the last
  // adapter.
  const int last = q.getnext ? MAX_ADAPTERS * MAX_CLIENTS - 1 : from;
  int n = from;
  const LeArpEntry* e = nullptr;
  for (; n <= last && n < MAX_ADAPTERS * MAX_CLIENTS; ++n) {
    const Adapter& a = c.m.adapters[n / MAX_CLIENTS];
    const Lec& l = a.lec[n % MAX_CLIENTS];
    if (!a.present || !l.enabled) continue;
    // The asked client is searched from the requested MAC, honouring getnext. Any later client is
    // searched from Mac{} with false, starting at its lowest entry.
    e = n > from ? l.leArp.from(Mac{}, false) : l.leArp.from(mac, q.getnext != 0);
    // A GET accepts only an entry whose MAC equals the one asked for.
    if (e && !q.getnext && e->mac != mac) e = nullptr;
    if (e) break;
  }
  if (!e) {
    c.failCall = true;  // the end of the walk, or no such entry
    return;
  }
  // The header, which is copied back over the record, is changed to name the client that holds the
  // entry, so the next GETNEXT continues from there.
  c.hdr.link = static_cast<std::uint8_t>(n / MAX_CLIENTS);
  c.hdr.unit = static_cast<std::uint8_t>(n % MAX_CLIENTS);
  std::copy(e->mac.begin(), e->mac.end(), q.mac_addr);
  std::copy(e->atm.begin(), e->atm.end(), q.atm_address);
  q.entry_type = e->remote ? 1 : 0;
  q.row_status = 1;
}

// The route-descriptor walk: this driver keeps no route descriptors, so the
// walk ends at once.
void rifWalk(Ctx& c) { c.failCall = true; }

// ------------------------------------------------------------------ 0x18

void leArpSet(Ctx& c) {
  const auto& q = c.as<learpentry>();
  // A client that does not run has no LE-ARP cache to hold the entry.
  if (!c.lec().enabled) return c.status(DAI_LEC_NOT_ENABLED);
  auto& table = c.lec().leArp;
  Mac mac;
  std::copy(q.mac_addr, q.mac_addr + 6, mac.begin());
  LeArpEntry* it = table.find(mac);
  // row_status 2 deletes, 1 creates or updates, and anything else gives DAI_LEC_PARAM_ERROR.
  if (q.row_status == 2) {
    if (!it) return c.status(DAI_LEC_MAC_NOT_FOUND);
    // The pointer from find becomes an iterator by its offset from the first element.
    table.erase(table.begin() + (it - &table[0]));
    return;
  }
  if (q.row_status != 1) return c.status(DAI_LEC_PARAM_ERROR);
  // An unknown MAC is appended as a remote entry with the given ATM address.
  if (!it) {
    LeArpEntry e;
    e.mac = mac;
    e.remote = true;
    std::copy(q.atm_address, q.atm_address + 20, e.atm.begin());
    table.push_back(e);
    return;
  }
  // An existing entry has only its ATM address replaced; its other fields stay as they were.
  std::copy(q.atm_address, q.atm_address + 20, it->atm.begin());
}

void trap(Ctx&) {}  // traps are accepted; the simulator raises none

// The two PVC-add kinds share one handler. Every MIB object kind needs only a one-byte body,
// because mibObject checks each value's size itself.
constexpr Kind KINDS[] = {
    {LEC_INIT, H + sizeof(lec_req), Scope::Client, lecInit},
    {LEC_DISABLE, H, Scope::Client, lecDisable},
    {BRDG_PVCADD, H + sizeof(brdg_pvc_req), Scope::Client, pvcAdd},
    {BRDG_DFLT_PVCADD, H + sizeof(brdg_pvc_req), Scope::Client, pvcAdd},
    {BRDG_PVCDEL, H + sizeof(brdg_pvc_req), Scope::Client, pvcDel},
    {set_ENHANCED, H + 4, Scope::Client, setEnhanced},
    {LES_ENABLE, H + sizeof(les_req), Scope::Client, lesEnable},
    {LES_DISABLE, H, Scope::Client, lesDisable},
    {LECS_ENABLE, H + sizeof(lecs_req), Scope::Board, lecsEnable},
    {LECS_DISABLE, H, Scope::Board, lecsDisable},
    {LECS_SET_ADDR, H + sizeof(lecs_req), Scope::Board, lecsSetAddr},
    {LECS_DEL_ADDR, H + sizeof(lecs_req), Scope::Board, lecsDelAddr},
    {LECS_GO, H, Scope::Board, lecsGo},
    {GET_LEC_STATE, H + LEC_STATE_SIZE, Scope::Client, lecStateKind},
    {GET_LEC_STATS, H + LEC_STATS_SIZE, Scope::Client, lecStats},
    {GET_LEC_TBL_NROWS, H, Scope::Client, leArpCount},
    {GET_LEC_TBL, H, Scope::Client, leArpRead},
    {GET_BRDG_PVC_TBL_NROWS, H, Scope::Client, bpvcCount},
    {GET_BRDG_PVC_TBL, H, Scope::Client, bpvcRead},
    {GET_LES_STATE, H + LES_STATE_SIZE, Scope::Client, lesStateKind},
    {GET_LES_STATS, H + LES_STATS_SIZE, Scope::Client, lesStats},
    {GET_LES_TBL_NROWS, H, Scope::Client, lesCount},
    {GET_LES_TBL, H, Scope::Client, lesRead},
    {GET_LECS_STATE, H + LECS_STATE_SIZE, Scope::Board, lecsStateKind},
    {GET_LECS_STATS, H + LECS_STATS_SIZE, Scope::Board, lecsStats},
    {GET_LECS_TBL_NROWS, H, Scope::Board, lecsCount},
    {GET_LECS_TBL, H, Scope::Board, lecsRead},
#define OBJ(name) {lec_mib::name, H + 1, Scope::Client, mibObject}
    OBJ(lecConfigMode), OBJ(lecActualLanType), OBJ(lecConfigLanType),
    OBJ(lecConfigMaxDataFrameSize), OBJ(lecConfigLanName), OBJ(lecConfigLesAtmAddress),
    OBJ(lecActualMaxDataFrameSize), OBJ(lecActualLanName), OBJ(lecActualLesAtmAddress),
    OBJ(lecControlTimeout), OBJ(lecMaxUnknownFrameCount), OBJ(lecMaxUnknownFrameTime),
    OBJ(lecVccTimeoutPeriod), OBJ(lecMaxRetryCount), OBJ(lecAgingTime),
    OBJ(lecForwardDelayTime), OBJ(lecExpectedArpResponseTime), OBJ(lecFlushTimeOut),
    OBJ(lecPathSwitchingDelay), OBJ(lecLocalSegmentID), OBJ(lecMulticastSendType),
    OBJ(lecMulticastSendAvgRate), OBJ(lecMulticastSendPeakRate), OBJ(lecConnectionCompleteTimer),
    OBJ(lecPrimaryAtmAddress), OBJ(lecID), OBJ(lecLastFailureRespCode),
    OBJ(lecLastFailureState), OBJ(lecTopologyChange), OBJ(lecConfigSource),
    OBJ(lecProxyClient), OBJ(lecArpRequestsOut), OBJ(lecArpRequestsIn),
    OBJ(lecArpRepliesOut), OBJ(lecArpRepliesIn), OBJ(lecControlFramesOut),
    OBJ(lecControlFramesIn), OBJ(lecSvcFailures), OBJ(lecState),
    OBJ(lecConfigDirectVci), OBJ(lecControlDirectVci), OBJ(lecControlDistributeVci),
    OBJ(lecMulticastSendVci), OBJ(lecMulticastForwardVci), OBJ(lecMACAddress),
    OBJ(lecATMAddress), OBJ(lecConfigServerAtmAddress),
#undef OBJ
    {lec_mib::leArpAtmAddress, H + sizeof(learpentry), Scope::Client, leArpWalk},
    {lec_mib::leRifTableEntry, H, Scope::Client, rifWalk},
    {le_arp_set::leArpAtmAddress, H + sizeof(learpentry), Scope::Client, leArpSet},
    {leTrapEnable, H, Scope::None, trap},
    {leTrapDisable, H, Scope::None, trap},
    {leTrapInfo, H, Scope::None, trap},
};
}  // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const Kind> laneKinds() { return KINDS; }

}  // namespace sim
