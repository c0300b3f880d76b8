// The request kinds the simulated driver answers: one table row per kind
// (request kind, smallest record, what the header must name, handler),
// the context a handler works in, and the state rules that time drives.
#pragma once
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <span>
#include <tuple>
#include <vector>
#include "dai/dai_api.h"
#include "sim/model.h"

namespace sim {

// A chunked read in progress on one table: where the next pass starts and
// how many rows of the row count are still to come.
struct TableSession {
  std::size_t cursor = 0;
  std::size_t remaining = 0;
};
// Each client (an open handle of the driver) has its own reads in progress,
// so that one client's row count never moves another's position.
using ClientId = std::uint64_t;
using SessionKey = std::tuple<ClientId, std::uint16_t, std::uint16_t, int, int>;  // client, prim, type, link, unit

struct Ctx {
  Model& m;
  double now;
  std::vector<std::uint8_t>& rec;  // the whole record, `size` bytes
  req_param_t& hdr;                // copied back over the record after the handler
  std::size_t bodyOff;             // 16, or 24 for signalling records
  std::map<SessionKey, TableSession>& sessions;
  ClientId client = 0;
  bool failCall = false;

  Adapter& adapter() { return m.adapters[hdr.link]; }
  Lec& lec() { return adapter().lec[hdr.unit]; }
  std::uint8_t* body() { return rec.data() + bodyOff; }
  std::size_t bodySize() const { return rec.size() - bodyOff; }
  // The body laid over as T; the kind's smallest record guarantees the room.
  template <class T>
  T& as() {
    return *reinterpret_cast<T*>(body());
  }
  void status(std::uint16_t code) { hdr.resp_status = code; }
};

enum class Scope : std::uint8_t { None, Board, Client };

using Handler = void (*)(Ctx&);
struct Kind {
  dai_kind kind;
  std::uint16_t minSize;  // smallest whole record the kind accepts
  Scope scope;
  Handler handle;
};

std::span<const Kind> boardKinds();   // 0x01, 0x81, 0x82, 0x101
std::span<const Kind> laneKinds();    // 0x11 to 0x19
std::span<const Kind> sigIpKinds();   // 0x21, 0x22, 0x41, 0x42

// Where a table's rows go as a builder makes them, in table order: only
// counted, or copied into the answer when they fall in the window asked
// for. A builder asks next() before each row and builds and puts it only
// when it is wanted, so a request costs the rows it answers, and nothing is
// allocated for the rows it does not.
class RowSink {
 public:
  RowSink() = default;  // counts only
  RowSink(std::uint8_t* dest, std::size_t rowSize, std::size_t first, std::size_t count)
      : dest_(dest), rowSize_(rowSize), first_(first), count_(count) {}
  bool counting() const { return !dest_; }
  // Counts the next row; true when it is wanted.
  bool next() { return index_++ - first_ < count_; }
  // The row that next() just asked for.
  template <class T>
  void put(const T& row) {
    std::memcpy(dest_ + (index_ - 1 - first_) * rowSize_, &row, std::min(sizeof(T), rowSize_));
  }
  std::size_t rows() const { return index_; }

 private:
  std::uint8_t* dest_ = nullptr;
  std::size_t rowSize_ = 0, first_ = 0, count_ = 0;
  std::size_t index_ = 0;
};

// A table read: rows made from the model for each request.
using RowBuilder = void (*)(Ctx&, RowSink&);
// A row count starts the chunked read of the table it counts.
void answerRowCount(Ctx& c, RowBuilder rows, dai_kind table);
void answerRows(Ctx& c, RowBuilder rows, std::size_t rowSize);

// ----------------------------------------------------------- time rules

// When the thing started its current run: its own start, the link's coming
// up, signalling's (re)start, whichever is last.
inline double runningSince(const Adapter& a, double since) {
  double s = since > a.linkSince ? since : a.linkSince;
  return s > a.sig.since ? s : a.sig.since;
}

int lecState(const Adapter& a, const Lec& l, double now);
int lesState(const Adapter& a, const Les& s, double now);
int lecsState(const Adapter& a, const LecsServer& s, double now);
int ipState(const Adapter& a, const IpClient& c, double now);
struct SigStates {
  std::uint8_t ilmi, saal, sig;
};
SigStates sigStates(const Adapter& a, double now);

// One VC of an adapter's VC table, pointing into the model: the scenario's
// VCs (`own`) and those its clients use (without error counts).
struct VcRef {
  std::uint16_t vci = 0;
  char kind = 'S';
  std::uint8_t svc = 1;
  std::uint16_t timeout = 0;
  const Counter* tx = nullptr;
  const Counter* rx = nullptr;
  const AtmAddr* remote = nullptr;
  const Vc* own = nullptr;  // a scenario VC, with its error counters
};

// Calls f(const VcRef&) for each VC of the adapter's VC table, the
// scenario's first, then each client's in turn; not in VCI order.
template <class F>
void forEachVc(const Adapter& a, double now, F&& f) {
  static const Counter none{};
  static const AtmAddr noAddr{};
  for (const Vc& v : a.vcs) f(VcRef{v.vci, v.kind, v.svc, v.timeout, &v.tx, &v.rx, &v.remote, &v});
  auto add = [&](std::uint16_t vci, char kind, std::uint8_t svc, const Counter& tx, const Counter& rx,
                 const AtmAddr& remote) {
    if (vci) f(VcRef{vci, kind, svc, 0, &tx, &rx, &remote, nullptr});
  };
  for (const Lec& l : a.lec) {
    if (!l.enabled) continue;
    if (lecState(a, l, now) == 7) {
      add(l.ctlDirectVci, 'C', 1, none, none, l.les);
      add(l.ctlDistributeVci, 'C', 1, none, none, l.les);
      add(l.mcastSendVci, 'M', 1, none, none, l.bus);
      for (auto& [vci, addr] : l.mcastForward) add(vci, 'M', 1, none, none, addr);
      for (const LeArpEntry& e : l.leArp)
        if (e.switched) add(e.vci, 'D', e.svc, e.tx, e.rx, e.atm);
    }
    for (const BridgedPvc& p : l.pvcs) add(p.vci, 'B', 1, p.tx, p.rx, noAddr);
  }
  if (a.ip.enabled) {
    for (const IpArpEntry& e : a.ip.arp)
      if (e.switched) add(e.vci, 'D', 1, e.tx, e.rx, e.atm);
    for (const RoutedPvc& p : a.ip.pvcs) add(p.vci, 'I', 1, p.tx, p.rx, noAddr);
  }
}

std::size_t vcCount(const Adapter& a, double now);

// Link and redundant-link transitions shared by the control commands.
void setLinkUp(Model& m, int board, bool up, double now);
std::uint16_t rlsSwitch(Model& m, int board);

}  // namespace sim
