// Request kinds of signalling (0x21 information, 0x22 configuration, both
// with the 24-byte header) and of the classical-IP client (0x41
// configuration with its routed PVCs, 0x42 information).
#include <algorithm>
#include <bit>
#include "dai/dai_records.h"
#include "dai/dai_replies.h"
#include "sim/kinds.h"

namespace sim {
namespace {
// The request sizes in KINDS are built from these three: IP kinds add their body to req_param_t,
// most signalling kinds add theirs to SigDaiMsgHdr, and the port configuration takes a whole
// daiMsg_s.
constexpr std::uint16_t H = sizeof(req_param_t);
constexpr std::uint16_t SIG = sizeof(daiMsg_s);
constexpr std::uint16_t SIG_H = sizeof(SigDaiMsgHdr);

// The adapter's up time at the current clock: the counters below are read at this one instant, so
// every value in a reply belongs to the same moment.
double up(Ctx& c) { return c.adapter().up(c.now); }

// ------------------------------------------------------------------ 0x21

void linkStatus(Ctx& c) {
  Adapter& a = c.adapter();
  SigStates s = sigStates(a, c.now);
  auto& r = c.as<sigLinkStatus_s>();
  r.link = c.hdr.link;
  r.cfgState = a.sig.cfgState;
  r.ilmi = s.ilmi;
  r.saal = s.saal;
  r.sig = s.sig;
  r.uniRev = a.sig.uniRev;
  r.aal = 5;
  r.atmAddr.nmbPlan = 2;
  r.atmAddr.nmbDigits = 20;
  std::copy(a.sig.atm.begin(), a.sig.atm.end(), r.atmAddr.nmbStr);
}

void atmMib(Ctx& c) {
  Adapter& a = c.adapter();
  auto& r = c.as<sigAtmMib_s>();
  r.maxvpcs = 1;
  r.maxvccs = a.maxVc;
  r.confvpcs = 1;
  r.confvccs = static_cast<std::uint32_t>(vcCount(a, c.now));
  r.activevpcbits = 8;
  // The bits needed for the highest VC number. With maxVc 1024, bit_width(1023) gives 10; maxVc 0
  // or 1 gives 0.
  r.activevccbits = static_cast<std::uint32_t>(std::bit_width(a.maxVc ? a.maxVc - 1 : 0u));
  r.ilmivpi = 0;
  r.ilmivci = 16;
  r.addr_type = 2;
  std::copy(a.sig.atm.begin(), a.sig.atm.end(), r.admin_addr);
  r.neighborIPaddr = a.sig.neighborIp;
  std::snprintf(r.neighborifname, sizeof r.neighborifname, "%s", a.sig.neighborName.c_str());
}

// ------------------------------------------------------------------ 0x22

void portCfg(Ctx& c) {
  const auto& p = c.as<sigPortCfg_s>();
  // A port other than the request's link is refused with a status, and nothing in the signalling
  // state changes.
  if (p.port != c.hdr.link) return c.status(DaSigInvalidLink);
  Signalling& s = c.adapter().sig;
  // Keeps the raw bytes of the whole configuration body, not only the fields taken out below.
  s.portCfg.assign(c.body(), c.body() + sizeof(sigPortCfg_s));
  s.uniRev = static_cast<std::uint8_t>(p.q2931.uniRev);
  s.addressReg = p.ilmi.enableAddressReg != 0;
  if (!s.addressReg)  // the static network prefix takes over
    std::copy(p.ilmi.staticAddr.nmbStr, p.ilmi.staticAddr.nmbStr + 13, s.atm.begin());
  s.since = c.now;  // signalling restarts with the new configuration
  // All three hold markers go back to -1 together with since, so the signalling states are worked
  // out afresh from now.
  s.holdIlmi = s.holdSaal = s.holdSig = -1;
}

void dbgTrace(Ctx& c) {
  const auto& t = c.as<sigDbgTrace_s>();
  c.adapter().sig.trace = {t.link, t.layer, t.level};
}

void portDisableEnable(Ctx& c) {
  const auto& p = c.as<sigPortDisEna_s>();
  if (p.port != c.hdr.link) return c.status(DaSigInvalidLink);
  // Only 1 (enable) and 2 (disable) are accepted; any other value is refused before the state is
  // touched.
  if (p.edflag != 1 && p.edflag != 2) return c.status(DaiSigInvalidParam);
  Signalling& s = c.adapter().sig;
  bool enable = p.edflag == 1;
  // since moves only when a disabled port is enabled. Enabling a port that is already enabled
  // keeps its start time.
  if (enable && !s.portEnabled) s.since = c.now;
  s.portEnabled = enable;
}

// ------------------------------------------------------------------ 0x41

void ipInit(Ctx& c) {
  const auto& r = c.as<ip1577_req>();
  IpClient& ip = c.adapter().ip;
  ip.pvcs.clear();  // re-initialising drops the PVCs: the sender adds them again
  ip.enabled = true;
  ip.since = c.now;
  ip.holdState = -1;
  ip.pvcOnly = r.pvc_only != 0;
  ip.pcr = r.pcr;
}

void ipDisable(Ctx& c) {
  IpClient& ip = c.adapter().ip;
  // A second disable in a row is answered with IPATM_NOTRDY.
  if (!ip.enabled) return c.status(IPATM_NOTRDY);
  ip.enabled = false;
  ip.pvcs.clear();
}

// A VCI counts as used if any LEC's bridged PVC or any routed PVC has it, so one VCI is never
// given to both kinds.
bool vciInUse(const Adapter& a, std::uint16_t vci) {
  for (const Lec& l : a.lec)
    for (const BridgedPvc& p : l.pvcs)
      if (p.vci == vci) return true;
  return std::any_of(a.ip.pvcs.begin(), a.ip.pvcs.end(),
                     [&](const RoutedPvc& p) { return p.vci == vci; });
}

void ipPvcAdd(Ctx& c) {
  const auto& r = c.as<ip_pvc_req>();
  IpClient& ip = c.adapter().ip;
  if (!ip.enabled) return c.status(DAI_IP1577_NOT_READY_PVC);
  // VCI 0 is refused as a PVC.
  if (!r.VC) return c.status(DAI_INVALID_PVC);
  bool ipTaken = std::any_of(ip.pvcs.begin(), ip.pvcs.end(),
                             [&](const RoutedPvc& p) { return p.ip == r.ip; });
  // A PVC whose IP address or VCI is already in use is refused, and the list is left unchanged.
  if (ipTaken || vciInUse(c.adapter(), r.VC)) return c.status(DAI_PVC_EXISTS);
  RoutedPvc p;
  p.ip = r.ip;
  p.vci = r.VC;
  p.encap = r.Encap;
  p.pcr = r.PCR;
  ip.pvcs.push_back(p);
}

void ipPvcDel(Ctx& c) {
  const auto& r = c.as<ip_pvc_req>();
  auto& pvcs = c.adapter().ip.pvcs;
  auto it = std::find_if(pvcs.begin(), pvcs.end(), [&](const RoutedPvc& p) { return p.ip == r.ip; });
  if (it == pvcs.end()) return c.status(DAI_IP1577_NOT_FOUND);
  // The entry is found by IP address, and the VCI must match too. For an entry with IP A on VCI
  // 100, a delete of A on VCI 101 gives DAI_VCI_NOT_FOUND and keeps the entry.
  if (it->vci != r.VC) return c.status(DAI_VCI_NOT_FOUND);
  pvcs.erase(it);
}

// ------------------------------------------------------------------ 0x42

void ipStateKind(Ctx& c) {
  IpClient& ip = c.adapter().ip;
  int st = ipState(c.adapter(), ip, c.now);
  // The last field is 1 only when the state is 5 and the client is not PVC-only.
  c.as<ip_state_reply>() = {static_cast<std::uint32_t>(st), {0, 0}, st == 5 && !ip.pvcOnly ? 1u : 0u};
}

void ipStats(Ctx& c) {
  double t = up(c);
  // Each counter is written as 4 bytes at its own offset in the reply body.
  for (auto& [off, counter] : c.adapter().ip.stats.words) {
    std::uint32_t v = counter.at(t);
    std::memcpy(c.body() + off, &v, 4);
  }
}

// The ATMARP table: switched entries, then one row per routed PVC.
void arpRows(Ctx& c, RowSink& sink) {
  const IpClient& ip = c.adapter().ip;
  if (!ip.enabled) return;
  double t = up(c);
  for (const IpArpEntry& e : ip.arp) {
    // When next() is false, the row is skipped without being built, and the loop still goes
    // through the remaining entries.
    if (!sink.next()) continue;
    ip_arp_row r{};
    r.state = e.state;
    r.kind = e.switched ? 1 : 0;
    r.vci = e.vci;
    r.tx_pkts = e.tx.at(t);
    r.rx_pkts = e.rx.at(t);
    std::copy(e.ip.begin(), e.ip.end(), r.ip);
    std::copy(e.atm.begin(), e.atm.end(), r.atm);
    sink.put(r);
  }
  for (const RoutedPvc& p : ip.pvcs) {
    if (!sink.next()) continue;
    ip_arp_row r{};
    // Routed PVC rows have state 2 and kind 0, and their ATM address stays zero from the
    // value-initialised row.
    r.state = 2;
    r.vci = p.vci;
    r.tx_pkts = p.tx.at(t);
    r.rx_pkts = p.rx.at(t);
    // The address is copied as its 4 raw bytes.
    std::memcpy(r.ip, &p.ip, 4);
    sink.put(r);
  }
}

void routedPvcRows(Ctx& c, RowSink& sink) {
  double t = up(c);
  for (const RoutedPvc& p : c.adapter().ip.pvcs) {
    if (!sink.next()) continue;
    ip_pvc_tbl r{};
    r.ipaddr = p.ip;
    r.vci = p.vci;
    r.encaps = p.encap;
    r.rate = p.pcr;
    r.tx_pkts = p.tx.at(t);
    r.rx_pkts = p.rx.at(t);
    sink.put(r);
  }
}

// The count kinds and the read kinds use the same row producer, so a count matches the rows a read
// returns.
void arpCount(Ctx& c) { answerRowCount(c, arpRows, GET_IP_TBL); }
void arpRead(Ctx& c) { answerRows(c, arpRows, IP_TBL_ROW); }
void rpvcCount(Ctx& c) { answerRowCount(c, routedPvcRows, GET_IP_PVC_TBL); }
void rpvcRead(Ctx& c) { answerRows(c, routedPvcRows, IP_PVC_TBL_ROW); }

// Each entry gives the request code, the request size, the scope and the handler.
constexpr Kind KINDS[] = {
    {DaiSigLnkStatus, SIG_H + sizeof(sigLinkStatus_s), Scope::Board, linkStatus},
    {DaiSigAtmMibInfo, SIG_H + sizeof(sigAtmMib_s), Scope::Board, atmMib},
    {DaiSigPortCfg, SIG, Scope::Board, portCfg},
    {DaiSigDbgTrace, SIG_H + sizeof(sigDbgTrace_s), Scope::Board, dbgTrace},
    {DaiSigPortDisableEnable, SIG_H + sizeof(sigPortDisEna_s), Scope::Board, portDisableEnable},
    {IPATM_INIT, H + sizeof(ip1577_req), Scope::Board, ipInit},
    {IPATM_DISABLE, H, Scope::Board, ipDisable},
    {IP1577_PVCADD, H + sizeof(ip_pvc_req), Scope::Board, ipPvcAdd},
    {IP1577_PVCDEL, H + sizeof(ip_pvc_req), Scope::Board, ipPvcDel},
    {GET_IP_STATE, H + IP_STATE_SIZE, Scope::Board, ipStateKind},
    {GET_IP_STATS, H + IP_STATS_SIZE, Scope::Board, ipStats},
    {GET_IP_TBL_NROWS, H, Scope::Board, arpCount},
    {GET_IP_TBL, H, Scope::Board, arpRead},
    {GET_IP_PVC_TBL_NROWS, H, Scope::Board, rpvcCount},
    {GET_IP_PVC_TBL, H, Scope::Board, rpvcRead},
};
}  // namespace

// Returns the table as a span, so callers get every kind of this file without a copy.
std::span<const Kind> sigIpKinds() { return KINDS; }

}  // namespace sim
