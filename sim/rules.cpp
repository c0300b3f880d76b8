// The driver's rules over time and its shared transitions: how the states of
// clients, servers and signalling follow from when they started, which VCs
// an adapter carries, links going down and up, redundant-link switches, and
// the chunked table reads.
#include <algorithm>
#include <cmath>
#include "sim/kinds.h"

namespace sim {

// Declared ahead so that sigStates can lay the scenario's pinned states over the timed ones
// defined below it.
SigStates timedSigStates(const Adapter& a, double now);

// Precedence runs as follows: disabled gives 0, then a pinned state wins, then the client sits at
// 2 while the link or, for a signalling client, the port is down. Otherwise the state steps along
// a sequence once per second, counted from runningSince of the client's since.
int lecState(const Adapter& a, const Lec& l, double now) {
  if (!l.enabled) return 0;
  if (l.holdState >= 0) return l.holdState;
  if (!a.linkUp || (!l.pvcOnly && !a.sig.portEnabled)) return 2;
  double t = now - runningSince(a, l.since);
  // A PVC-only client does not join: it stays at 2 for its first second, then goes to 7.
  if (l.pvcOnly) return t < 1 ? 2 : 7;
  static constexpr int viaLecs[] = {2, 3, 4, 6, 7};
  static constexpr int direct[] = {2, 4, 6, 7};
  std::span<const int> seq = l.useLecs ? std::span<const int>(viaLecs) : std::span<const int>(direct);
  // Example: 2.7 s in with use_lecs, floor gives index 2 and state 4. From 4 s on, the index
  // clamps to the last state, 7, and a negative time stays at the first state.
  std::size_t i = t < 0 ? 0 : static_cast<std::size_t>(std::floor(t));
  return seq[std::min(i, seq.size() - 1)];
}

int lesState(const Adapter& a, const Les& s, double now) {
  if (!s.enabled) return 0;
  if (s.holdState >= 0) return s.holdState;
  if (!a.linkUp) return 2;
  // A LES stays at 2 for its first running second, then reports 1.
  return now - runningSince(a, s.since) < 1 ? 2 : 1;
}

int lecsState(const Adapter& a, const LecsServer& s, double now) {
  if (!s.enabled) return 0;
  if (s.holdState >= 0) return s.holdState;
  // Without LECS_GO the server waits at 2 however long it has run.
  if (!s.go || !a.linkUp) return 2;
  return now - runningSince(a, s.since) < 1 ? 2 : 4;
}

int ipState(const Adapter& a, const IpClient& c, double now) {
  if (!c.enabled) return 0;
  if (c.holdState >= 0) return c.holdState;
  if (!a.linkUp) return 3;
  if (c.pvcOnly) return 5;
  // A signalling IP client waits at 3 for two seconds; a PVC-only one is up at once.
  return now - runningSince(a, c.since) < 2 ? 3 : 5;
}

SigStates sigStates(const Adapter& a, double now) {
  SigStates s = timedSigStates(a, now);
  auto pin = [](int hold, std::uint8_t& state) {
    if (hold >= 0) state = static_cast<std::uint8_t>(hold);
  };
  // Each part pinned by the scenario replaces only its own timed value, so ILMI can be held while
  // SAAL and signalling keep following the clock.
  pin(a.sig.holdIlmi, s.ilmi);
  pin(a.sig.holdSaal, s.saal);
  pin(a.sig.holdSig, s.sig);
  return s;
}

SigStates timedSigStates(const Adapter& a, double now) {
  // Example: with the port and link up and address registration on, 1.5 s after the restart this
  // gives {2, 9, 0}; from 2 s on, the last part becomes 1.
  if (!a.sig.portEnabled) return {0, 255, 255};
  if (!a.linkUp) return {1, 1, 0};
  double t = now - runningSince(a, a.sig.since);
  std::uint8_t registered = a.sig.addressReg ? 2 : 3;
  if (t < 1) return {1, 1, 0};
  if (t < 2) return {registered, 9, 0};
  return {registered, 9, 1};
}

std::size_t vcCount(const Adapter& a, double now) {
  std::size_t n = 0;
  // Counting through forEachVc keeps the count equal to what the VC walk yields at the same
  // moment.
  forEachVc(a, now, [&](const VcRef&) { ++n; });
  return n;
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
  // A board that is down (2) stays down; only an active one becomes available (1). Both sides then
  // name each other as partner.
  if (f.state == 0) f.state = 1;
  f.partner = static_cast<std::int16_t>(to);
  t.state = 0;
  t.partner = static_cast<std::int16_t>(from);
}
}  // namespace

// Either board of a pair may be named. Its primary and backup are resolved, and the direction
// follows the primary's state: an active primary hands over to the backup, otherwise the backup
// hands back.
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
    // The backup must be available (1) with its link up before it can take the traffic.
    if (b.rls.state != 1 || !b.linkUp) return DAI_RLS_BACKUP_NOT_AVAILABLE;
    carry(m, primary, backup);
    return DAI_SUCCESS;
  }
  // Handing back is allowed only when the backup is active and carrying this very primary.
  if (b.rls.state != 0 || b.rls.partner != primary) return DAI_RLS_BACKUP_NOT_ACTIVE;
  if (!p.linkUp) return DAI_RLS_ALREADY_SWITCHED;  // the primary cannot take it back
  carry(m, backup, primary);
  b.rls.partner = static_cast<std::int16_t>(primary);
  return DAI_SUCCESS;
}

void setLinkUp(Model& m, int board, bool up, double now) {
  Adapter& a = m.adapters[board];
  // Repeating the current link state changes nothing, so time accounting and redundant-link state
  // move only on a real change.
  if (a.linkUp == up) return;
  if (up) {
    // The down interval closes into downAcc and an up one opens. linkSince restarts too, so
    // everything timed from the link's last rise starts over.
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
    // Only a board that was carrying traffic (state 0) hands it on; an idle one just goes to 2.
    if (!carrying) return;
    if (r.boardType == 1 && valid(r.backup)) {  // the backup takes over
      Adapter& b = m.adapters[r.backup];
      // The backup takes over only if it is present, has its link up and is available.
      if (b.present && b.linkUp && b.rls.state == 1) {
        b.rls.state = 0;
        b.rls.partner = static_cast<std::int16_t>(board);
        r.partner = static_cast<std::int16_t>(r.backup);
      }
    } else if (r.boardType == 0 && valid(r.partner)) {  // back to the primary
      Adapter& p = m.adapters[r.partner];
      // A failed backup returns the traffic to its primary only if that primary's link is up.
      if (p.linkUp) p.rls.state = 0;
    }
    return;
  }
  if (r.boardType == 0) {
    // A backup that comes back is available again and re-attaches to the primary it serves, if one
    // is found.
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
    // Without auto-switch, the returning primary stays available while its backup keeps the
    // traffic.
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
  // A RowSink built without a buffer only counts, so the builder runs once to learn the table's
  // size.
  RowSink count;
  rows(c, count);
  const std::size_t n = count.rows();
  // The header's row count is 16 bits, so a larger table reports 0xFFFF.
  c.hdr.nrows = static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF));
  // Sessions are keyed by client, table, link and unit, so reads of different tables or units by
  // one client do not disturb each other.
  SessionKey key{c.client, table.prim, table.type, c.hdr.link, c.hdr.unit};
  // Only the applet's all-rows read (row_marker 1) goes on in chunks.
  if (c.hdr.row_marker != 0 && n)
    c.sessions[key] = TableSession{0, n};
  else
    c.sessions.erase(key);
}

void answerRows(Ctx& c, RowBuilder build, std::size_t rowSize) {
  SessionKey key{c.client, c.hdr.primitive, c.hdr.type, c.hdr.link, c.hdr.unit};
  // A session is looked up only when the request carries a row marker; a marker of 0 always starts
  // at row 0.
  auto session = c.hdr.row_marker != 0 ? c.sessions.find(key) : c.sessions.end();
  std::size_t start = 0;
  if (session != c.sessions.end())
    start = session->second.cursor;
  else if (c.hdr.row_marker > 0)
    start = c.hdr.row_marker - 1u;
  // Example: a 1000-byte body with 72-byte rows holds 13 rows, so a request for 20 gets at most
  // 13.
  std::size_t most = std::min(static_cast<std::size_t>(c.hdr.nrows), c.bodySize() / rowSize);
  if (session != c.sessions.end()) most = std::min(most, session->second.remaining);
  RowSink sink(c.body(), rowSize, start, most);
  build(c, sink);
  const std::size_t total = sink.rows();
  // Rows actually written are those past start, up to most. With 30 rows and start 26, n is 4;
  // with start at or past the end, n is 0.
  const std::size_t n = std::min(most, start < total ? total - start : 0);
  c.hdr.nrows = static_cast<std::uint16_t>(n);
  if (session != c.sessions.end()) {
    TableSession& s = session->second;
    s.cursor += n;
    s.remaining -= std::min(n, s.remaining);
    // The session ends once its rows run out or a chunk comes back empty, so a shrunken table
    // cannot leave it open.
    if (!s.remaining || !n) c.sessions.erase(session);
  }
}

}  // namespace sim
