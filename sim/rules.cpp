// The driver's rules over time and its shared transitions: how the states of
// clients, servers and signalling follow from when they started, which VCs
// an adapter carries, links going down and up, redundant-link switches, and
// the chunked table reads.
#include <algorithm>
#include <cmath>
#include "sim/kinds.h"

namespace sim {

SigStates timedSigStates(const Adapter& a, double now);

int lecState(const Adapter& a, const Lec& l, double now) {
  if (!l.enabled) return 0;
  if (l.holdState >= 0) return l.holdState;
  if (!a.linkUp || (!l.pvcOnly && !a.sig.portEnabled)) return 2;
  double t = now - runningSince(a, l.since);
  if (l.pvcOnly) return t < 1 ? 2 : 7;
  static constexpr int viaLecs[] = {2, 3, 4, 6, 7};
  static constexpr int direct[] = {2, 4, 6, 7};
  std::span<const int> seq = l.useLecs ? std::span<const int>(viaLecs) : std::span<const int>(direct);
  std::size_t i = t < 0 ? 0 : static_cast<std::size_t>(std::floor(t));
  return seq[std::min(i, seq.size() - 1)];
}

int lesState(const Adapter& a, const Les& s, double now) {
  if (!s.enabled) return 0;
  if (s.holdState >= 0) return s.holdState;
  if (!a.linkUp) return 2;
  return now - runningSince(a, s.since) < 1 ? 2 : 1;
}

int lecsState(const Adapter& a, const LecsServer& s, double now) {
  if (!s.enabled) return 0;
  if (s.holdState >= 0) return s.holdState;
  if (!s.go || !a.linkUp) return 2;
  return now - runningSince(a, s.since) < 1 ? 2 : 4;
}

int ipState(const Adapter& a, const IpClient& c, double now) {
  if (!c.enabled) return 0;
  if (c.holdState >= 0) return c.holdState;
  if (!a.linkUp) return 3;
  if (c.pvcOnly) return 5;
  return now - runningSince(a, c.since) < 2 ? 3 : 5;
}

SigStates sigStates(const Adapter& a, double now) {
  SigStates s = timedSigStates(a, now);
  auto pin = [](int hold, std::uint8_t& state) {
    if (hold >= 0) state = static_cast<std::uint8_t>(hold);
  };
  pin(a.sig.holdIlmi, s.ilmi);
  pin(a.sig.holdSaal, s.saal);
  pin(a.sig.holdSig, s.sig);
  return s;
}

SigStates timedSigStates(const Adapter& a, double now) {
  if (!a.sig.portEnabled) return {0, 255, 255};
  if (!a.linkUp) return {1, 1, 0};
  double t = now - runningSince(a, a.sig.since);
  std::uint8_t registered = a.sig.addressReg ? 2 : 3;
  if (t < 1) return {1, 1, 0};
  if (t < 2) return {registered, 9, 0};
  return {registered, 9, 1};
}

std::vector<Vc> vcTable(const Adapter& a, double now) {
  std::vector<Vc> t = a.vcs;
  auto add = [&](std::uint16_t vci, char kind, std::uint8_t svc, Counter tx, Counter rx,
                 const AtmAddr& remote) {
    if (!vci) return;
    Vc v;
    v.vci = vci;
    v.kind = kind;
    v.svc = svc;
    v.tx = tx;
    v.rx = rx;
    v.remote = remote;
    t.push_back(v);
  };
  for (const Lec& l : a.lec) {
    if (!l.enabled) continue;
    if (lecState(a, l, now) == 7) {
      add(l.ctlDirectVci, 'C', 1, {}, {}, l.les);
      add(l.ctlDistributeVci, 'C', 1, {}, {}, l.les);
      add(l.mcastSendVci, 'M', 1, {}, {}, l.bus);
      for (auto& [vci, addr] : l.mcastForward) add(vci, 'M', 1, {}, {}, addr);
      for (const LeArpEntry& e : l.leArp)
        if (e.switched) add(e.vci, 'D', e.svc, e.tx, e.rx, e.atm);
    }
    for (const BridgedPvc& p : l.pvcs) add(p.vci, 'B', 1, p.tx, p.rx, {});
  }
  if (a.ip.enabled) {
    for (const IpArpEntry& e : a.ip.arp)
      if (e.switched) add(e.vci, 'D', 1, e.tx, e.rx, e.atm);
    for (const RoutedPvc& p : a.ip.pvcs) add(p.vci, 'I', 1, p.tx, p.rx, {});
  }
  std::stable_sort(t.begin(), t.end(), [](const Vc& x, const Vc& y) { return x.vci < y.vci; });
  return t;
}

// ------------------------------------------------------ redundant link

namespace {
bool valid(int n) { return n >= 0 && n < MAX_ADAPTERS; }

// The primary that backup b serves or stands ready for.
int primaryOf(const Model& m, int b) {
  const Rls& r = m.adapters[b].rls;
  if (r.state == 0 && valid(r.partner)) return r.partner;
  for (int p = 0; p < MAX_ADAPTERS; ++p)
    if (m.adapters[p].present && m.adapters[p].rls.boardType == 1 &&
        m.adapters[p].rls.backup == b)
      return p;
  return -1;
}

void carry(Model& m, int from, int to) {  // `to` takes over from `from`
  Rls& f = m.adapters[from].rls;
  Rls& t = m.adapters[to].rls;
  if (f.state == 0) f.state = 1;
  f.partner = static_cast<std::int16_t>(to);
  t.state = 0;
  t.partner = static_cast<std::int16_t>(from);
}
}  // namespace

std::uint16_t rlsSwitch(Model& m, int board) {
  Adapter& a = m.adapters[board];
  int primary, backup;
  if (a.rls.boardType == 1) {
    primary = board;
    backup = a.rls.backup;
    if (!valid(backup)) return DAI_RLS_NO_BACKUP;
  } else {
    backup = board;
    primary = primaryOf(m, board);
    if (!valid(primary)) return DAI_RLS_NOT_CONFIGURED;
  }
  Adapter& p = m.adapters[primary];
  Adapter& b = m.adapters[backup];
  if (!b.present) return DAI_RLS_BACKUP_NO_SOFTC;
  if (p.rls.state == 0) {  // over to the backup
    if (b.rls.state != 1 || !b.linkUp) return DAI_RLS_BACKUP_NOT_AVAILABLE;
    carry(m, primary, backup);
    return DAI_SUCCESS;
  }
  if (b.rls.state != 0 || b.rls.partner != primary) return DAI_RLS_BACKUP_NOT_ACTIVE;
  if (!p.linkUp) return DAI_RLS_ALREADY_SWITCHED;  // the primary cannot take it back
  carry(m, backup, primary);
  b.rls.partner = static_cast<std::int16_t>(primary);
  return DAI_SUCCESS;
}

void setLinkUp(Model& m, int board, bool up, double now) {
  Adapter& a = m.adapters[board];
  if (a.linkUp == up) return;
  if (up) {
    a.downAcc += now - a.downSince;
    a.upSince = a.linkSince = now;
  } else {
    a.upAcc += now - a.upSince;
    a.downSince = now;
  }
  a.linkUp = up;
  Rls& r = a.rls;
  if (!up) {
    bool carrying = r.state == 0;
    r.state = 2;
    if (!carrying) return;
    if (r.boardType == 1 && valid(r.backup)) {  // the backup takes over
      Adapter& b = m.adapters[r.backup];
      if (b.present && b.linkUp && b.rls.state == 1) {
        b.rls.state = 0;
        b.rls.partner = static_cast<std::int16_t>(board);
        r.partner = static_cast<std::int16_t>(r.backup);
      }
    } else if (r.boardType == 0 && valid(r.partner)) {  // back to the primary
      Adapter& p = m.adapters[r.partner];
      if (p.linkUp) p.rls.state = 0;
    }
    return;
  }
  if (r.boardType == 0) {
    r.state = 1;
    int p = primaryOf(m, board);
    if (valid(p)) r.partner = static_cast<std::int16_t>(p);
    return;
  }
  // A primary comes back: it takes over again when its backup switches back
  // automatically or is not carrying its traffic.
  if (valid(r.backup)) {
    Adapter& b = m.adapters[r.backup];
    bool backupCarries = b.rls.state == 0 && b.rls.partner == board;
    if (backupCarries && !r.autoSwitch) {
      r.state = 1;
      return;
    }
    if (backupCarries) b.rls.state = 1;
  }
  r.state = 0;
}

// ------------------------------------------------------------ tables

void answerRowCount(Ctx& c, RowBuilder rows, dai_kind table) {
  std::size_t n = rows(c).size();
  c.hdr.nrows = static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF));
  SessionKey key{table.prim, table.type, c.hdr.link, c.hdr.unit};
  // Only the applet's all-rows read (row_marker 1) goes on in chunks.
  if (c.hdr.row_marker != 0 && n)
    c.sessions[key] = TableSession{0, n};
  else
    c.sessions.erase(key);
}

void answerRows(Ctx& c, RowBuilder build, std::size_t rowSize) {
  auto rows = build(c);
  SessionKey key{c.hdr.primitive, c.hdr.type, c.hdr.link, c.hdr.unit};
  auto session = c.hdr.row_marker != 0 ? c.sessions.find(key) : c.sessions.end();
  std::size_t start = 0;
  if (session != c.sessions.end())
    start = session->second.cursor;
  else if (c.hdr.row_marker > 0)
    start = c.hdr.row_marker - 1u;
  std::size_t room = c.bodySize() / rowSize;
  std::size_t left = start < rows.size() ? rows.size() - start : 0;
  std::size_t n = std::min({static_cast<std::size_t>(c.hdr.nrows), room, left});
  if (session != c.sessions.end()) n = std::min(n, session->second.remaining);
  for (std::size_t i = 0; i < n; ++i)
    std::memcpy(c.body() + i * rowSize, rows[start + i].data(), rowSize);
  c.hdr.nrows = static_cast<std::uint16_t>(n);
  if (session != c.sessions.end()) {
    TableSession& s = session->second;
    s.cursor += n;
    s.remaining -= std::min(n, s.remaining);
    if (!s.remaining || !n) c.sessions.erase(session);
  }
}

}  // namespace sim
