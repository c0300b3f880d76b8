// The request kinds the simulated driver answers: one table row per kind
// (request kind, smallest record, what the header must name, handler),
// the context a handler works in, and the state rules that time drives.
#pragma once
#include <cstdint>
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
using SessionKey = std::tuple<std::uint16_t, std::uint16_t, int, int>;  // prim, type, link, unit

struct Ctx {
  Model& m;
  double now;
  std::vector<std::uint8_t>& rec;  // the whole record, `size` bytes
  req_param_t& hdr;                // copied back over the record after the handler
  std::size_t bodyOff;             // 16, or 24 for signalling records
  std::map<SessionKey, TableSession>& sessions;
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

// A table read: rows built afresh for each request from the model.
using RowBuilder = std::vector<std::vector<std::uint8_t>> (*)(Ctx&);
// A row count starts the chunked read of the table it counts.
void answerRowCount(Ctx& c, RowBuilder rows, dai_kind table);
void answerRows(Ctx& c, RowBuilder rows, std::size_t rowSize);

template <class T>
std::vector<std::uint8_t> rowBytes(const T& row) {
  std::vector<std::uint8_t> v(sizeof(T));
  std::memcpy(v.data(), &row, sizeof(T));
  return v;
}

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

// The adapter's VC table: the scenario's VCs and those its clients use.
std::vector<Vc> vcTable(const Adapter& a, double now);

// Link and redundant-link transitions shared by the control commands.
void setLinkUp(Model& m, int board, bool up, double now);
std::uint16_t rlsSwitch(Model& m, int board);

}  // namespace sim
