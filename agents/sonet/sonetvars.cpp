// The SONET module: the start-up walks for the links' SONET line and path
// interfaces, the interval rings and the timer that closes them, the eleven
// handlers and the table of variables. One lock guards everything the timer
// writes, held by the timer for a whole close and by each handler throughout,
// so a query never sees a half-closed interval.
// Divisions: state; column tables; instances; start-up; intervals; handlers; table.
#include "agents/sonet/sonetvars.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>
#include "agents/common/iflookup.h"
#include "agents/common/instance.h"
#include "agents/common/mib_rows.h"
#include "platform/win32/device.h"

// ------------------------------------------------------------------ state

std::int32_t sonetlineindex[MAX_ADAPTERS];
// Per link, the ifIndex of its path interface, or -1 when none was found or the link is DS3;
// sonetlineindex above holds the same for line interfaces, and init_sonet resets both to -1 before
// each walk.
std::int32_t sonetpathindex[MAX_ADAPTERS];
// Not a count of interfaces: one more than the highest link number the walk found, so a line
// interface only on link 2 makes this 3.
int active_sonetline_interfaces = 0;
int active_sonetpath_interfaces = 0;
int ifinterfaces = 0;
// Ring size per link, 32 unless get_sonet_intervals replaces it at start-up; the rings and
// intervalSlot both depend on it, so it must not change once the rings are built.
int valid_intervals = 32;
// Completed intervals, reported as valid intervals; grows by one per close and stops at
// valid_intervals.
int sonet_medium_intervals = 0;
// Ring slot the next close writes; intervalSlot counts back from it.
int current = 0;

namespace {
constexpr int HDR = sizeof(req_param_t);

// Recursive because holders call functions that lock again: Timefunc calls
// update_sonet_interval_stats, and init_sonet calls init_sonet_interval_stats.
std::recursive_mutex sonetLock;
// Empty until start-up sizes it, which Timefunc and the update take to mean not started; current
// counters and each close subtract it.
std::vector<suni_stats> old_buf;                          // snapshot at the interval's start
// Only monitored links get valid_intervals entries; the other rings stay empty and must not be
// indexed.
std::vector<std::vector<interval_stats>> interval_stats_buf;  // one ring per link
// timeGetTime at start-up and at each close; the elapsed-time column counts from it.
DWORD lastrectime = 0;

// The links whose statistics are snapshotted and closed at each tick: every
// link that has a line or a path interface.
int monitoredLinks() {
  // Example: line interfaces on links 0 and 1 and a path only on link 0 give max(2, 1) = 2. DS3
  // links stay counted, so they are still snapshotted and closed.
  return std::min(MAX_ADAPTERS, std::max(active_sonetline_interfaces, active_sonetpath_interfaces));
}

// ----------------------------------------------------------- column tables

enum class Side { Line, Path };  // which interface indexes a table
// How a current column gets its value: growth of a framer counter since the snapshot, a fixed
// number, or one of the three defect statuses.
enum class Kind { Counter, Constant, SectionStatus, LineStatus, PathStatus };

// counter is read only for Kind::Counter and constant only for Kind::Constant; the other field is
// filler.
struct CurrentColumn {
  std::int32_t magic;
  Kind kind;
  std::uint32_t suni_stats::*counter;
  std::int32_t constant;
};

// Magic numbers repeat across tables (SONETCURRENTSTATUS is in both section and line); each
// handler searches only its own table, so repeats never collide.
constexpr CurrentColumn kSectionCurrent[] = {
    {SONETCURRENTSTATUS, Kind::SectionStatus, nullptr, 0},
    {SONETCURRENTESS, Kind::Counter, &suni_stats::sectionESs, 0},
    {SONETCURRENTSESS, Kind::Counter, &suni_stats::sectionSESs, 0},
    {SONETSECTIONCURRENTSEFSS, Kind::Counter, &suni_stats::sectionSEFSs, 0},
    {SONETSECTIONCURRENTCVS, Kind::Counter, &suni_stats::sectionCVs, 0},
};
constexpr CurrentColumn kLineCurrent[] = {
    {SONETCURRENTSTATUS, Kind::LineStatus, nullptr, 0},
    {SONETCURRENTESS, Kind::Counter, &suni_stats::lineESs, 0},
    {SONETCURRENTSESS, Kind::Counter, &suni_stats::lineSESs, 0},
    {SONETLINECURRENTCVS, Kind::Counter, &suni_stats::lineCVs, 0},
    {SONETLINECURRENTUASS, Kind::Counter, &suni_stats::lineUASs, 0},
};
constexpr CurrentColumn kFarEndLineCurrent[] = {
    {SONETFARENDCURRENTESS, Kind::Counter, &suni_stats::flESs, 0},
    {SONETFARENDCURRENTSESS, Kind::Counter, &suni_stats::flSESs, 0},
    {SONETFARENDCURRENTCVS, Kind::Counter, &suni_stats::flCVs, 0},
    {SONETFARENDCURRENTUASS, Kind::Counter, &suni_stats::flUASs, 0},
};
constexpr CurrentColumn kPathCurrent[] = {
    {SONETPATHCURRENTWIDTH, Kind::Constant, nullptr, 2},  // STS-3c/STM-1
    {SONETPATHCURRENTSTATUS, Kind::PathStatus, nullptr, 0},
    {SONETPATHCURRENTESS, Kind::Counter, &suni_stats::pathESs, 0},
    {SONETPATHCURRENTSESS, Kind::Counter, &suni_stats::pathSESs, 0},
    {SONETPATHCURRENTCVS, Kind::Counter, &suni_stats::pathCVs, 0},
    {SONETPATHCURRENTUASS, Kind::Counter, &suni_stats::pathUASs, 0},
};
constexpr CurrentColumn kFarEndPathCurrent[] = {
    {SONETFARENDCURRENTESS, Kind::Counter, &suni_stats::fpESs, 0},
    {SONETFARENDCURRENTSESS, Kind::Counter, &suni_stats::fpSESs, 0},
    {SONETFARENDCURRENTCVS, Kind::Counter, &suni_stats::fpCVs, 0},
    {SONETFARENDCURRENTUASS, Kind::Counter, &suni_stats::fpUASs, 0},
};

// No table lists SONETINTERVALNUMBER, so findColumn returns null for the interval-number rows and
// those rows never answer.
struct IntervalColumn {
  std::int32_t magic;
  std::uint32_t interval_stats::*counter;
};

constexpr IntervalColumn kSectionInterval[] = {
    {SONETINTERVALESS, &interval_stats::sectionESs},
    {SONETINTERVALSESS, &interval_stats::sectionSESs},
    {SONETSECTIONINTERVALSEFSS, &interval_stats::sectionSEFSs},
    {SONETSECTIONINTERVALCVS, &interval_stats::sectionCVs},
};
constexpr IntervalColumn kLineInterval[] = {
    {SONETINTERVALESS, &interval_stats::lineESs},
    {SONETINTERVALSESS, &interval_stats::lineSESs},
    {SONETINTERVALCVS, &interval_stats::lineCVs},
    {SONETINTERVALUASS, &interval_stats::lineUASs},
};
constexpr IntervalColumn kFarEndLineInterval[] = {
    {SONETINTERVALESS, &interval_stats::flESs},
    {SONETINTERVALSESS, &interval_stats::flSESs},
    {SONETINTERVALCVS, &interval_stats::flCVs},
    {SONETINTERVALUASS, &interval_stats::flUASs},
};
constexpr IntervalColumn kPathInterval[] = {
    {SONETINTERVALESS, &interval_stats::pathESs},
    {SONETINTERVALSESS, &interval_stats::pathSESs},
    {SONETINTERVALCVS, &interval_stats::pathCVs},
    {SONETINTERVALUASS, &interval_stats::pathUASs},
};
constexpr IntervalColumn kFarEndPathInterval[] = {
    {SONETINTERVALESS, &interval_stats::fpESs},
    {SONETINTERVALSESS, &interval_stats::fpSESs},
    {SONETINTERVALCVS, &interval_stats::fpCVs},
    {SONETINTERVALUASS, &interval_stats::fpUASs},
};

// Each interval counter and the framer counter it is the growth of.
struct IntervalCounter {
  std::uint32_t interval_stats::*to;
  std::uint32_t suni_stats::*from;
};
// Drives each close: every interval field receives the growth of the framer field paired with it.
constexpr IntervalCounter kIntervalCounters[] = {
    {&interval_stats::sectionESs, &suni_stats::sectionESs},
    {&interval_stats::sectionSESs, &suni_stats::sectionSESs},
    {&interval_stats::sectionSEFSs, &suni_stats::sectionSEFSs},
    {&interval_stats::sectionCVs, &suni_stats::sectionCVs},
    {&interval_stats::lineESs, &suni_stats::lineESs},
    {&interval_stats::lineSESs, &suni_stats::lineSESs},
    {&interval_stats::lineCVs, &suni_stats::lineCVs},
    {&interval_stats::lineUASs, &suni_stats::lineUASs},
    {&interval_stats::flESs, &suni_stats::flESs},
    {&interval_stats::flSESs, &suni_stats::flSESs},
    {&interval_stats::flCVs, &suni_stats::flCVs},
    {&interval_stats::flUASs, &suni_stats::flUASs},
    {&interval_stats::pathESs, &suni_stats::pathESs},
    {&interval_stats::pathSESs, &suni_stats::pathSESs},
    {&interval_stats::pathCVs, &suni_stats::pathCVs},
    {&interval_stats::pathUASs, &suni_stats::pathUASs},
    {&interval_stats::fpESs, &suni_stats::fpESs},
    {&interval_stats::fpSESs, &suni_stats::fpSESs},
    {&interval_stats::fpCVs, &suni_stats::fpCVs},
    {&interval_stats::fpUASs, &suni_stats::fpUASs},
};
// Fails the build if interval_stats changes size without this list following, which would leave an
// interval counter never filled.
static_assert(std::size(kIntervalCounters) * sizeof(std::uint32_t) == sizeof(interval_stats));

template <class Column, std::size_t N>
const Column* findColumn(const Column (&columns)[N], std::int32_t magic) {
  for (const Column& c : columns)
    if (c.magic == magic) return &c;
  return nullptr;
}

// --------------------------------------------------------------- instances

// The links a table is indexed by, in ascending ifIndex order.
std::vector<LinkIf> linksBy(Side side) {
  return side == Side::Line ? linksByIfIndex(sonetlineindex, active_sonetline_interfaces)
                            : linksByIfIndex(sonetpathindex, active_sonetpath_interfaces);
}


// The ring slot of interval k (1 the most recently completed).
int intervalSlot(int k) {
  // Counts k back from the slot the next close writes, wrapping: with 32 slots and current 3, k =
  // 1 is slot 2; with current 0 it is slot 31. k must lie in 1..valid_intervals.
  int slot = current - k;
  if (slot < 0) slot += valid_intervals;
  return slot;
}

// --------------------------------------------------------------- start-up

int get_link_ifindex_map(HANDLE tcp, const char* name, std::int32_t* index, int* count) {
  // The callback records the matched interface's ifIndex against its link number and raises count
  // to link + 1.
  const IfDescription names[] = {
      {name, 9, MAX_ADAPTERS - 1,
       [index, count](int link, const tcpip::IFEntry& e) {
         index[link] = static_cast<std::int32_t>(e.if_index);
         *count = std::max(*count, link + 1);
       }},
  };
  // Negative when the walk fails; init_sonet treats that as a start-up failure.
  return walk_ifinterfaces(tcp, names, &ifinterfaces);
}

// Closes the device handle on every return from init_sonet, failed or not.
struct TcpHandle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~TcpHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// A link whose card is DS3 has no SONET tables; a failed read keeps it.
void excludeDs3Links() {
  // A failed properties request leaves the link in; a DS3 link loses both ifIndexes so no table
  // lists it, but the active counts stay, so it is still read at each close.
  for (int link = 0; link < monitoredLinks(); ++link) {
    std::vector<std::uint8_t> record(HDR + sizeof(cardproperties), 0);
    if (make_dai_req(record.data(), GET_CARD_PROPERTIES.prim, GET_CARD_PROPERTIES.type, link, 0,
                     static_cast<int>(record.size()), HDR, 0) != 0)
      continue;
    // The answer is kept in cardProperties as well as checked.
    std::memcpy(&cardProperties[link], record.data() + HDR, sizeof(cardproperties));
    if (cardProperties[link].phys_type == SONET_PHYS_DS3) {
      sonetlineindex[link] = -1;
      sonetpathindex[link] = -1;
    }
  }
}
}  // namespace

int init_sonet() {
  // Held across the whole start-up, so concurrent handlers and the timer see either the old state
  // or the finished one.
  std::lock_guard guard(sonetLock);
  // Every field is reset, so a start after a failed one begins clean.
  std::fill(std::begin(sonetlineindex), std::end(sonetlineindex), -1);
  std::fill(std::begin(sonetpathindex), std::end(sonetpathindex), -1);
  active_sonetline_interfaces = 0;
  active_sonetpath_interfaces = 0;
  ifinterfaces = 0;
  valid_intervals = 32;
  sonet_medium_intervals = 0;
  current = 0;
  old_buf.clear();
  interval_stats_buf.clear();

  TcpHandle tcp;
  // Order matters: both walks need the handle, the exclusion needs the link counts, and the ring
  // size must be known before rings and snapshots are made. Each failure is logged and returns -1;
  // success returns 1.
  if (get_tcpdevice_handle(&tcp.h, GENERIC_READ) < 0) return -1;
  if (get_link_ifindex_map(tcp.h, IFDESCR_SONETLINE, sonetlineindex,
                           &active_sonetline_interfaces) < 0) {
    LogEvent(1, "Sonet Dll: SONETLINE failed");
    return -1;
  }
  if (get_link_ifindex_map(tcp.h, IFDESCR_SONETPATH, sonetpathindex,
                           &active_sonetpath_interfaces) < 0) {
    LogEvent(1, "Sonet Dll: SONETPATH failed");
    return -1;
  }
  // Both walks may succeed yet find nothing, which leaves nothing to serve.
  if (active_sonetline_interfaces == 0 && active_sonetpath_interfaces == 0) {
    LogEvent(1, "Sonet Dll: sonetline and sonetpath failed");
    return -1;
  }
  excludeDs3Links();

  LogEvent(1, "Sonet Dll:before get_sonet_intervals");
  // May replace the default ring size, so it runs before the rings are built.
  get_sonet_intervals(&valid_intervals, active_sonetline_interfaces);
  LogEvent(1, "Sonet Dll:After get_sonet_intervals");

  if (init_sonet_interval_stats() < 0) {
    LogEvent(1, "Sonet Dll:cannot initialise sonet interval stats");
    return -1;
  }
  // Start of the first interval for the elapsed-time column.
  lastrectime = timeGetTime();
  LogEvent(1, "Sonet Dll: Sonet initialise successfull");
  return 1;
}

// -------------------------------------------------------------- intervals

int init_sonet_interval_stats() {
  std::lock_guard guard(sonetLock);
  try {
    // Snapshots for every possible link, zeroed; only monitored links are then read.
    old_buf.assign(MAX_ADAPTERS, suni_stats{});
  } catch (const std::bad_alloc&) {
    LogEvent(1, "Sonet Dll:init_sonet_interval_stats: malloc failed");
    return -1;
  }
  interval_stats_buf.assign(MAX_ADAPTERS, {});
  for (int link = 0; link < monitoredLinks(); ++link) {
    try {
      // Cleared, so an interval whose close failed for this link reads 0.
      interval_stats_buf[link].assign(valid_intervals, interval_stats{});
    } catch (const std::bad_alloc&) {
      LogEvent(1, "Sonet Dll:interval_stats_buf");
      return -1;
    }
    // The first snapshot; the first link whose read fails fails the start-up.
    if (get_sonet_stat(link, &old_buf[link]) < 0) {
      LogEvent(1, "Sonet Dll:cannot get sonet stats");
      return -1;
    }
  }
  return 1;
}

// For each monitored link, stores in slot current the growth since the snapshot and makes the new
// reading the snapshot; returns 1, or -1 when not started or a read fails.
int update_sonet_interval_stats() {
  std::lock_guard guard(sonetLock);
  if (old_buf.empty()) return -1;
  for (int link = 0; link < monitoredLinks(); ++link) {
    // Timefunc advances current after this returns, so the slot written here is the one
    // intervalSlot(1) names afterwards.
    interval_stats& slot = interval_stats_buf[link][current];
    suni_stats now;
    // Links before this one are already closed and their snapshots advanced.
    if (get_sonet_stat(link, &now) < 0) {
      LogEvent(4, "Sonet Dll:cannot get sonet stats");
      // This and the later links keep their snapshots; their entry for this
      // interval holds nothing rather than an interval a ring turn old.
      for (int rest = link; rest < monitoredLinks(); ++rest)
        interval_stats_buf[rest][current] = interval_stats{};
      return -1;
    }
    for (const IntervalCounter& c : kIntervalCounters)
      slot.*c.to = now.*c.from - old_buf[link].*c.from;  // counters wrap at 32 bits
    // Replacing the snapshot only on success lets a failed link's next close cover both intervals.
    old_buf[link] = now;
  }
  return 1;
}

// Holds the lock for the whole close so no query sees an entry half written. Example with a 4-slot
// ring: after 6 closes current is 6 % 4 = 2 and four intervals are valid.
void Timefunc(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  std::lock_guard guard(sonetLock);
  if (old_buf.empty()) return;  // not started
  // Set before the close, so the elapsed time restarts even if the close fails.
  lastrectime = timeGetTime();
  if (update_sonet_interval_stats() < 0) LogEvent(4, "Sonet Dll:cannot update interval stats");
  // Advances even after a failed close, so the interval still counts and its cleared entries read
  // 0.
  current = (current + 1) % valid_intervals;
  sonet_medium_intervals = std::min(sonet_medium_intervals + 1, valid_intervals);
}

bool start_sonet_timer() {
  // Periodic, one interval apart at 100 ms resolution; true when timeSetEvent returns a timer id.
  return timeSetEvent(SONET_INTERVAL_MS, 100, Timefunc, 0, TIME_PERIODIC) != 0;
}

// Copies interval k under the lock; false for a link with no ring or a k outside the completed
// intervals, leaving out untouched.
bool sonet_interval(int link, int k, interval_stats* out) {
  std::lock_guard guard(sonetLock);
  if (link < 0 || link >= monitoredLinks() || k < 1 || k > sonet_medium_intervals) return false;
  *out = interval_stats_buf[link][intervalSlot(k)];
  return true;
}

// --------------------------------------------------------------- handlers

namespace {
std::int32_t sectionStatus(const suni_stats& s) {
  // The two defects combine: first alone 2, second alone (1 & ~1) | 4 = 4, both 2 | 4 = 6, none
  // leaves 1; lineStatus and pathStatus follow the same rule.
  std::int32_t status = 1;  // no defect
  if (s.rsop_lose_state != 0) status = 2;                  // LOS
  if (s.rsop_lofe_state != 0) status = (status & ~1) | 4;  // LOF
  return status;
}
std::int32_t lineStatus(const suni_stats& s) {
  std::int32_t status = 1;
  if (s.rlop_lais_state != 0) status = 2;                  // AIS
  if (s.rlop_ferf_state != 0) status = (status & ~1) | 4;  // RDI
  return status;
}
std::int32_t pathStatus(const suni_stats& s) {
  std::int32_t status = 1;
  if (s.rpop_lop_state != 0) status = 2;                   // LOP
  if (s.rpop_pais_state != 0) status = (status & ~1) | 4;  // AIS
  return status;
}

template <std::size_t N>
const unsigned char* currentHandler(const variable* vp, UINT* name, std::size_t* length,
                                    int exact, std::size_t* var_len, WriteMethod* write_method,
                                    Side side, const CurrentColumn (&columns)[N]) {
  *write_method = nullptr;
  // A magic outside this table means no instance.
  const CurrentColumn* column = findColumn(columns, vp->magic);
  if (column == nullptr) return nullptr;
  std::lock_guard guard(sonetLock);
  // Tries each link's instance in ascending ifIndex order and answers the first one Candidate
  // accepts for this request.
  for (const LinkIf& l : linksBy(side)) {
    Candidate c(vp, {l.ifIndex});
    if (!c.hits(name, *length, exact)) continue;
    // The width needs no driver read, so it answers even while the driver fails.
    if (column->kind == Kind::Constant) {
      c.writeTo(name, length);
      return answerNumber(column->constant, var_len);
    }
    suni_stats now;
    // Read live on every query; on failure the log is written and driverFailed() answered before
    // the name is touched.
    if (get_sonet_stat(l.link, &now) < 0) {
      LogEvent(4, "Sonet Dll:cannot get sonet stats");
      return driverFailed();
    }
    c.writeTo(name, length);
    switch (column->kind) {
      case Kind::SectionStatus: return answerNumber(sectionStatus(now), var_len);
      case Kind::LineStatus: return answerNumber(lineStatus(now), var_len);
      case Kind::PathStatus: return answerNumber(pathStatus(now), var_len);
      default: {
        // Growth since the interval began, modulo 2^32: 0x10 now against 0xFFFFFFF0 at the start
        // gives 0x20.
        std::uint32_t growth = now.*column->counter - old_buf[l.link].*column->counter;
        return answerNumber(static_cast<std::int32_t>(growth), var_len);
      }
    }
  }
  return nullptr;
}

// Searches (ifIndex, k) pairs with k from 1 to the completed count, answering from the ring and
// never from the driver.
template <std::size_t N>
const unsigned char* intervalHandler(const variable* vp, UINT* name, std::size_t* length,
                                     int exact, std::size_t* var_len, WriteMethod* write_method,
                                     Side side, const IntervalColumn (&columns)[N]) {
  *write_method = nullptr;
  // The interval number is an index column: it answers nothing.
  const IntervalColumn* column = findColumn(columns, vp->magic);
  if (column == nullptr) return nullptr;
  std::lock_guard guard(sonetLock);
  for (const LinkIf& l : linksBy(side)) {
    for (int k = 1; k <= sonet_medium_intervals; ++k) {
      Candidate c(vp, {l.ifIndex, static_cast<UINT>(k)});
      if (!c.hits(name, *length, exact)) continue;
      c.writeTo(name, length);
      const interval_stats& entry = interval_stats_buf[l.link][intervalSlot(k)];
      return answerNumber(static_cast<std::int32_t>(entry.*column->counter), var_len);
    }
  }
  return nullptr;
}
}  // namespace

// Medium rows exist for line interfaces only; every column is fixed except elapsed time and valid
// intervals.
const unsigned char* var_SonetMedium(const variable* vp, UINT* name, std::size_t* length,
                                     int exact, std::size_t* var_len, WriteMethod* write_method) {
  *write_method = nullptr;
  std::lock_guard guard(sonetLock);
  for (const LinkIf& l : linksBy(Side::Line)) {
    Candidate c(vp, {l.ifIndex});
    if (!c.hits(name, *length, exact)) continue;
    c.writeTo(name, length);
    switch (vp->magic) {
      case SONETMEDIUMTYPE: return answerNumber(1, var_len);  // sonet
      case SONETMEDIUMTIMEELAPSED:
        // Milliseconds since the last close or start-up, truncated to seconds: 61500 ms reads 61.
        return answerNumber(
            static_cast<std::int32_t>(mmtimer::elapsed(timeGetTime(), lastrectime) / 1000),
            var_len);
      case SONETMEDIUMVALIDINTERVALS: return answerNumber(sonet_medium_intervals, var_len);
      case SONETMEDIUMLINECODING: return answerNumber(4, var_len);  // NRZ
      case SONETMEDIUMLINETYPE: return answerNumber(4, var_len);    // multi-mode
      case SONETMEDIUMCIRCUITIDENTIFIER: return answerBytes(" ", 1, var_len);
      default: return nullptr;
    }
  }
  return nullptr;
}

// Each exported handler binds one shared body to its side and column table.
#define SONET_HANDLER(fn, body, side, columns)                                               \
  const unsigned char* fn(const variable* vp, UINT* name, std::size_t* length, int exact,   \
                          std::size_t* var_len, WriteMethod* write_method) {                \
    return body(vp, name, length, exact, var_len, write_method, side, columns);             \
  }
// Section and line tables are indexed by line ifIndexes, path tables by path ifIndexes.
SONET_HANDLER(var_SonetSectionCurrent, currentHandler, Side::Line, kSectionCurrent)
SONET_HANDLER(var_SonetSectionInterval, intervalHandler, Side::Line, kSectionInterval)
SONET_HANDLER(var_SonetLineCurrent, currentHandler, Side::Line, kLineCurrent)
SONET_HANDLER(var_SonetLineInterval, intervalHandler, Side::Line, kLineInterval)
SONET_HANDLER(var_SonetFarEndLineCurrent, currentHandler, Side::Line, kFarEndLineCurrent)
SONET_HANDLER(var_SonetFarEndLineInterval, intervalHandler, Side::Line, kFarEndLineInterval)
SONET_HANDLER(var_SonetPathCurrent, currentHandler, Side::Path, kPathCurrent)
SONET_HANDLER(var_SonetPathInterval, intervalHandler, Side::Path, kPathInterval)
SONET_HANDLER(var_SonetFarEndPathCurrent, currentHandler, Side::Path, kFarEndPathCurrent)
SONET_HANDLER(var_SonetFarEndPathInterval, intervalHandler, Side::Path, kFarEndPathInterval)
#undef SONET_HANDLER

// ------------------------------------------------------------------ table

using namespace mib_rows;

// Rows of 1.3.6.1.2.1.10.39.<g>.<t>.<k>.1.<c>, indexed by (ifIndex) or
// (ifIndex, interval).
#define CUR(g, t, k, c, type, magic, fn) \
  {{1, 3, 6, 1, 2, 1, 10, 39, g, t, k, 1, c, P}, 14, type, magic, RO, fn}
// Two index placeholders, ifIndex then interval number, plus an access level, which is NA for the
// interval-number rows the handlers never answer.
#define IVL(g, t, k, c, type, magic, acl, fn) \
  {{1, 3, 6, 1, 2, 1, 10, 39, g, t, k, 1, c, P, P}, 15, type, magic, acl, fn}

// Kept in ascending OID order, which the table test checks; each name ends in its placeholders,
// and handlers tell columns apart by magic.
const variable Sonet_variables[SONET_VARIABLES] = {
    // sonetMediumTable
    CUR(1, 1, 1, 1, INT, SONETMEDIUMTYPE, var_SonetMedium),
    CUR(1, 1, 1, 2, INT, SONETMEDIUMTIMEELAPSED, var_SonetMedium),
    CUR(1, 1, 1, 3, INT, SONETMEDIUMVALIDINTERVALS, var_SonetMedium),
    CUR(1, 1, 1, 4, INT, SONETMEDIUMLINECODING, var_SonetMedium),
    CUR(1, 1, 1, 5, INT, SONETMEDIUMLINETYPE, var_SonetMedium),
    CUR(1, 1, 1, 6, STR, SONETMEDIUMCIRCUITIDENTIFIER, var_SonetMedium),
    // sonetSectionCurrentTable
    CUR(1, 2, 1, 1, INT, SONETCURRENTSTATUS, var_SonetSectionCurrent),
    CUR(1, 2, 1, 2, GAUGE, SONETCURRENTESS, var_SonetSectionCurrent),
    CUR(1, 2, 1, 3, GAUGE, SONETCURRENTSESS, var_SonetSectionCurrent),
    CUR(1, 2, 1, 4, GAUGE, SONETSECTIONCURRENTSEFSS, var_SonetSectionCurrent),
    CUR(1, 2, 1, 5, GAUGE, SONETSECTIONCURRENTCVS, var_SonetSectionCurrent),
    // sonetSectionIntervalTable (no row for the interval number)
    IVL(1, 2, 2, 2, GAUGE, SONETINTERVALESS, RO, var_SonetSectionInterval),
    IVL(1, 2, 2, 3, GAUGE, SONETINTERVALSESS, RO, var_SonetSectionInterval),
    IVL(1, 2, 2, 4, GAUGE, SONETSECTIONINTERVALSEFSS, RO, var_SonetSectionInterval),
    IVL(1, 2, 2, 5, GAUGE, SONETSECTIONINTERVALCVS, RO, var_SonetSectionInterval),
    // sonetLineCurrentTable
    CUR(1, 3, 1, 1, INT, SONETCURRENTSTATUS, var_SonetLineCurrent),
    CUR(1, 3, 1, 2, GAUGE, SONETCURRENTESS, var_SonetLineCurrent),
    CUR(1, 3, 1, 3, GAUGE, SONETCURRENTSESS, var_SonetLineCurrent),
    CUR(1, 3, 1, 4, GAUGE, SONETLINECURRENTCVS, var_SonetLineCurrent),
    CUR(1, 3, 1, 5, GAUGE, SONETLINECURRENTUASS, var_SonetLineCurrent),
    // sonetLineIntervalTable
    IVL(1, 3, 2, 1, INT, SONETINTERVALNUMBER, NA, var_SonetLineInterval),
    IVL(1, 3, 2, 2, GAUGE, SONETINTERVALESS, RO, var_SonetLineInterval),
    IVL(1, 3, 2, 3, GAUGE, SONETINTERVALSESS, RO, var_SonetLineInterval),
    IVL(1, 3, 2, 4, GAUGE, SONETINTERVALCVS, RO, var_SonetLineInterval),
    IVL(1, 3, 2, 5, GAUGE, SONETINTERVALUASS, RO, var_SonetLineInterval),
    // sonetFarEndLineCurrentTable
    CUR(1, 4, 1, 1, GAUGE, SONETFARENDCURRENTESS, var_SonetFarEndLineCurrent),
    CUR(1, 4, 1, 2, GAUGE, SONETFARENDCURRENTSESS, var_SonetFarEndLineCurrent),
    CUR(1, 4, 1, 3, GAUGE, SONETFARENDCURRENTCVS, var_SonetFarEndLineCurrent),
    CUR(1, 4, 1, 4, GAUGE, SONETFARENDCURRENTUASS, var_SonetFarEndLineCurrent),
    // sonetFarEndLineIntervalTable
    IVL(1, 4, 2, 1, INT, SONETINTERVALNUMBER, NA, var_SonetFarEndLineInterval),
    IVL(1, 4, 2, 2, GAUGE, SONETINTERVALESS, RO, var_SonetFarEndLineInterval),
    IVL(1, 4, 2, 3, GAUGE, SONETINTERVALSESS, RO, var_SonetFarEndLineInterval),
    IVL(1, 4, 2, 4, GAUGE, SONETINTERVALCVS, RO, var_SonetFarEndLineInterval),
    IVL(1, 4, 2, 5, GAUGE, SONETINTERVALUASS, RO, var_SonetFarEndLineInterval),
    // sonetPathCurrentTable
    CUR(2, 1, 1, 1, INT, SONETPATHCURRENTWIDTH, var_SonetPathCurrent),
    CUR(2, 1, 1, 2, INT, SONETPATHCURRENTSTATUS, var_SonetPathCurrent),
    CUR(2, 1, 1, 3, GAUGE, SONETPATHCURRENTESS, var_SonetPathCurrent),
    CUR(2, 1, 1, 4, GAUGE, SONETPATHCURRENTSESS, var_SonetPathCurrent),
    CUR(2, 1, 1, 5, GAUGE, SONETPATHCURRENTCVS, var_SonetPathCurrent),
    CUR(2, 1, 1, 6, GAUGE, SONETPATHCURRENTUASS, var_SonetPathCurrent),
    // sonetPathIntervalTable
    IVL(2, 1, 2, 1, GAUGE, SONETINTERVALNUMBER, NA, var_SonetPathInterval),
    IVL(2, 1, 2, 2, GAUGE, SONETINTERVALESS, RO, var_SonetPathInterval),
    IVL(2, 1, 2, 3, GAUGE, SONETINTERVALSESS, RO, var_SonetPathInterval),
    IVL(2, 1, 2, 4, GAUGE, SONETINTERVALCVS, RO, var_SonetPathInterval),
    IVL(2, 1, 2, 5, GAUGE, SONETINTERVALUASS, RO, var_SonetPathInterval),
    // sonetFarEndPathCurrentTable
    CUR(2, 2, 1, 1, GAUGE, SONETFARENDCURRENTESS, var_SonetFarEndPathCurrent),
    CUR(2, 2, 1, 2, GAUGE, SONETFARENDCURRENTSESS, var_SonetFarEndPathCurrent),
    CUR(2, 2, 1, 3, GAUGE, SONETFARENDCURRENTCVS, var_SonetFarEndPathCurrent),
    CUR(2, 2, 1, 4, GAUGE, SONETFARENDCURRENTUASS, var_SonetFarEndPathCurrent),
    // sonetFarEndPathIntervalTable
    IVL(2, 2, 2, 1, INT, SONETINTERVALNUMBER, NA, var_SonetFarEndPathInterval),
    IVL(2, 2, 2, 2, GAUGE, SONETINTERVALESS, RO, var_SonetFarEndPathInterval),
    IVL(2, 2, 2, 3, GAUGE, SONETINTERVALSESS, RO, var_SonetFarEndPathInterval),
    IVL(2, 2, 2, 4, GAUGE, SONETINTERVALCVS, RO, var_SonetFarEndPathInterval),
    IVL(2, 2, 2, 5, GAUGE, SONETINTERVALUASS, RO, var_SonetFarEndPathInterval),
};

#undef CUR
#undef IVL
