// The LAN Emulation Client module: the interface walks (start-up map and the
// timer's admin statuses), the timer that follows them, the module's own LEC
// object readers, the handlers with their column tables, the LE-ARP walk and
// SET, and the table of variables.
// Divisions: state; readers; walks; timer; instances; column tables;
// handlers; LE-ARP; table.
#include "agents/lec/lecvars.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>
#include "agents/common/iflookup.h"
#include "agents/common/instance.h"
#include "agents/common/memo.h"
#include "agents/common/mib_rows.h"
#include "platform/tcpip/iftable.h"
#include "platform/win32/device.h"

// ------------------------------------------------------------------ state

std::int32_t lecMapping[MAX_LECS];
std::int32_t laststatus[MAX_LECS];
int active_lec_interfaces = 0;
int ifNumber = 0;
std::forward_list<learptable> leArpTable[MAX_LECS];

namespace {
constexpr int HDR = sizeof(req_param_t);
constexpr std::size_t LEC_NAME_MAX = 32;

bool mapped(int n) { return n >= 0 && n < MAX_LECS && lecMapping[n] >= 0; }
}  // namespace

// ---------------------------------------------------------------- readers

int get_dai_resp(int bodySize, int lec, int object, RespKind kind, std::int32_t* value) {
  std::vector<std::uint8_t> record(HDR + bodySize, 0);
  if (make_dai_req(record.data(), DAI_PRIM_LEC_MIB, object, lecLink(lec), lecUnit(lec),
                   static_cast<int>(record.size()), HDR, 0) != 0)
    return -1;
  if (kind == RespKind::Half) {
    std::uint16_t half;
    std::memcpy(&half, record.data() + HDR, sizeof half);
    *value = half;
  } else {
    std::memcpy(value, record.data() + HDR, sizeof *value);
  }
  return 1;
}

int get_lec_configname(int lec, int object, int size, char* text, std::size_t* len) {
  std::vector<std::uint8_t> record(std::max(size, HDR), 0);
  if (make_dai_req(record.data(), DAI_PRIM_LEC_MIB, object, lecLink(lec), lecUnit(lec),
                   static_cast<int>(record.size()), HDR, 0) != 0)
    return -1;
  const char* body = reinterpret_cast<const char*>(record.data() + HDR);
  *len = strnlen(body, std::min(LEC_NAME_MAX, record.size() - HDR));
  std::memcpy(text, body, *len);
  return 1;
}

// ------------------------------------------------------------------ walks

namespace {
// One walk of the interface table ("Tcp" opened for reading and writing):
// hands every LEC interface to onLec, and each description to onEntry.
// The DOS name, when this walk defined it, goes again after a successful
// walk, and a failing removal fails the walk.
int walkLecInterfaces(const std::function<void(int n, const tcpip::IFEntry&)>& onLec,
                      const std::function<void(std::string_view)>& onEntry, int* entries) {
  HANDLE tcp = INVALID_HANDLE_VALUE;
  bool defined = false;
  if (get_tcpdevice_handle(&tcp, GENERIC_READ | GENERIC_WRITE, &defined) < 0) return -1;
  const std::size_t compared = std::strlen(IFDESCR_LEC);
  int count = 0;
  int rc = -1;
  for (std::uint32_t instance = 0;; ++instance) {
    tcpip::IFEntry entry;
    if (!tcpip::queryIfEntry(tcp, instance, entry)) break;
    ++count;
    const std::string_view description = tcpip::ifDescription(entry);
    if (onEntry) onEntry(description);
    if (description.size() >= compared && description.compare(0, compared, IFDESCR_LEC) == 0) {
      // A missing or out-of-range number is beyond the module's tables.
      int n = parse_ifnumber(description, compared, MAX_LECS - 1);
      if (n >= 0) onLec(n, entry);
    }
    if (entry.if_index == 1) {
      rc = 1;
      break;
    }
  }
  CloseHandle(tcp);
  if (rc == 1 && defined && remove_tcpdevice_name() < 0) rc = -1;
  if (entries != nullptr) *entries = count;
  return rc;
}
}  // namespace

int get_lec_mapping_entry() {
  std::fill(std::begin(lecMapping), std::end(lecMapping), -1);
  int entries = 0;
  int rc = walkLecInterfaces(
      [](int n, const tcpip::IFEntry& e) {
        lecMapping[n] = static_cast<std::int32_t>(e.if_index);
        laststatus[n] = static_cast<std::int32_t>(e.if_adminstatus);
        LogEventf(1, "get_lec_mapping: ifindex=%d", lecMapping[n]);
        active_lec_interfaces = std::max(active_lec_interfaces, n + 1);
      },
      [](std::string_view description) {
        LogEventf(1, "get_lec_mapping: %.*s", static_cast<int>(description.size()),
                  description.data());
      },
      &entries);
  ifNumber = entries;
  if (rc < 0) return -1;
  LogEventf(1, "get_lec_mapping: active_lec_interfaces=%d", active_lec_interfaces);
  return 1;
}

int get_ifadminstatus(std::int32_t* status) {
  std::fill(status, status + MAX_LECS, 0);
  return walkLecInterfaces(
      [status](int n, const tcpip::IFEntry& e) {
        status[n] = static_cast<std::int32_t>(e.if_adminstatus);
      },
      nullptr, nullptr);
}

int init_lec() {
  std::fill(std::begin(laststatus), std::end(laststatus), 0);
  active_lec_interfaces = 0;
  ifNumber = 0;
  int rc = get_lec_mapping_entry();
  std::printf("number of active lec interfaces = %d\n", active_lec_interfaces);
  std::fflush(stdout);
  for (auto& bucket : leArpTable) bucket.clear();
  return rc < 0 ? -1 : 1;
}

// ------------------------------------------------------------------ timer

void Timefunc(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  std::int32_t status[MAX_LECS];
  if (get_ifadminstatus(status) < 0) return;
  for (int n = 0; n < active_lec_interfaces; ++n) {
    // A client whose interface this walk did not see keeps its last status.
    if (!mapped(n) || status[n] == 0) continue;
    int change = 0;
    if (status[n] == 1 && laststatus[n] == 2) change = 1;
    if (status[n] == 2 && laststatus[n] == 1) change = 2;
    if (change != 0) {
      // A failed change keeps the old status, so the next tick tries again.
      if (lec_modify_status(n, change) < 0) continue;
      LogEvent(4, change == 1 ? "Lec Dll:Lec successfully made up"
                              : "Lec Dll:Lec successfully made down");
    }
    laststatus[n] = status[n];
  }
}

bool start_lec_timer() {
  return timeSetEvent(LEC_TIMER_MS, 100, Timefunc, 0, TIME_PERIODIC) != 0;
}

// -------------------------------------------------------------- instances

namespace {

// ---------------------------------------------------------- column tables

// Where a column's value comes from.
enum class Src {
  Nothing,      // index or unsupported column: answers nothing
  Blank,        // one blank
  One,          // the constant 1
  Zero,         // the constant 0 (VPI columns)
  IfIndex,      // lecMapping[n]
  RowStatus,    // get_lec_rowstatus
  ConfigMode,   // get_lec_configmode
  LanType,      // get_lec_lantype(object)
  MaxFrame,     // get_lec_maxdatafrsz(object)
  State,        // get_lec_state(object)
  LastFailure,  // get_lastfailure_respcode
  TopoChange,   // get_topo_chng
  ProxyClient,  // get_lec_proxyclient
  Name,         // get_lec_configname(object)
  Address,      // get_atm_address(object), 20 bytes
  Word,         // get_dai_resp 32-bit
  Half,         // get_dai_resp 16-bit
};

struct Column {
  std::int32_t magic;
  Src src;
  int object;
};

constexpr Column kConfig[] = {
    {LECCONFIGINDEX, Src::Nothing, 0},
    {LECCONFIGROWSTATUS, Src::RowStatus, 0},
    {LECOWNER, Src::Blank, 0},
    {LECCONFIGMODE, Src::ConfigMode, 0},
    {LECCONFIGLANTYPE, Src::LanType, 3},
    {LECCONFIGMAXDATAFRAMESIZE, Src::MaxFrame, 4},
    {LECCONFIGLANNAME, Src::Name, 5},
    {LECCONFIGLESATMADDRESS, Src::Address, 6},
    {LECCONTROLTIMEOUT, Src::Word, 10},
    {LECMAXUNKNOWNFRAMECOUNT, Src::Word, 11},
    {LECMAXUNKNOWNFRAMETIME, Src::Word, 12},
    {LECVCCTIMEOUTPERIOD, Src::Word, 13},
    {LECMAXRETRYCOUNT, Src::Word, 14},
    {LECAGINGTIME, Src::Word, 15},
    {LECFORWARDDELAYTIME, Src::Half, 16},
    {LECEXPECTEDARPRESPONSETIME, Src::Word, 17},
    {LECFLUSHTIMEOUT, Src::Word, 18},
    {LECPATHSWITCHINGDELAY, Src::Word, 19},
    {LECLOCALSEGMENTID, Src::Nothing, 0},
    {LECMULTICASTSENDTYPE, Src::One, 0},
    {LECMULTICASTSENDAVGRATE, Src::Word, 22},
    {LECMULTICASTSENDPEAKRATE, Src::Word, 23},
    {LECCONNECTIONCOMPLETETIMER, Src::Word, 24},
};

constexpr Column kStatus[] = {
    {LECIFINDEX, Src::IfIndex, 0},
    {LECPRIMARYATMADDRESS, Src::Address, 25},
    {LECID, Src::Half, 26},
    {LECINTERFACESTATE, Src::State, 39},
    {LECLASTFAILURERESPCODE, Src::LastFailure, 0},
    {LECLASTFAILURESTATE, Src::State, 28},
    {LECPROTOCOL, Src::One, 0},
    {LECVERSION, Src::One, 0},
    {LECTOPOLOGYCHANGE, Src::TopoChange, 0},
    {LECCONFIGSERVERATMADDRESS, Src::Address, 49},
    {LECCONFIGSOURCE, Src::Word, 30},
    {LECACTUALLANTYPE, Src::LanType, 2},
    {LECACTUALMAXDATAFRAMESIZE, Src::MaxFrame, 7},
    {LECACTUALLANNAME, Src::Name, 8},
    {LECACTUALLESATMADDRESS, Src::Address, 9},
    {LECPROXYCLIENT, Src::ProxyClient, 0},
};

// Objects 32 to 38: ARP requests out and in, replies out and in, control
// frames out and in, SVC failures.
constexpr Column kStatistics[] = {
    {1, Src::Word, 32}, {2, Src::Word, 33}, {3, Src::Word, 34}, {4, Src::Word, 35},
    {5, Src::Word, 36}, {6, Src::Word, 37}, {7, Src::Word, 38},
};

// Per server VCC (objects 40 to 44): its interface, VPI 0 and VCI.
constexpr Column kServerVcc[] = {
    {1, Src::IfIndex, 0},  {2, Src::Zero, 0},  {3, Src::Half, 40},
    {4, Src::IfIndex, 0},  {5, Src::Zero, 0},  {6, Src::Half, 41},
    {7, Src::IfIndex, 0},  {8, Src::Zero, 0},  {9, Src::Half, 42},
    {10, Src::IfIndex, 0}, {11, Src::Zero, 0}, {12, Src::Half, 43},
    {13, Src::IfIndex, 0}, {14, Src::Zero, 0}, {15, Src::Half, 44},
};

template <std::size_t N>
const Column* findColumn(const Column (&columns)[N], std::int32_t magic) {
  for (const Column& c : columns)
    if (c.magic == magic) return &c;
  return nullptr;
}

// A wrapper's mapped value; -1 is its failure.
const unsigned char* mappedValue(int value, std::size_t* var_len) {
  return value < 0 ? driverFailed() : answerNumber(value, var_len);
}

// The value of one column for LEC n, fetched once; null (with gen_err) when
// the driver fails.
const unsigned char* fetch(const Column& c, int n, std::size_t* var_len) {
  std::int32_t word = 0;
  switch (c.src) {
    case Src::Nothing: return nullptr;
    case Src::Blank: return answerBytes(" ", 1, var_len);
    case Src::One: return answerNumber(1, var_len);
    case Src::Zero: return answerNumber(0, var_len);
    case Src::IfIndex: return answerNumber(lecMapping[n], var_len);
    case Src::RowStatus: return mappedValue(get_lec_rowstatus(n), var_len);
    case Src::ConfigMode: return mappedValue(get_lec_configmode(n), var_len);
    case Src::LanType: return mappedValue(get_lec_lantype(n, c.object), var_len);
    case Src::MaxFrame: return mappedValue(get_lec_maxdatafrsz(n, c.object), var_len);
    case Src::State: return mappedValue(get_lec_state(n, c.object), var_len);
    case Src::LastFailure: return mappedValue(get_lastfailure_respcode(n), var_len);
    case Src::TopoChange: return mappedValue(get_topo_chng(n), var_len);
    case Src::ProxyClient: return mappedValue(get_lec_proxyclient(n), var_len);
    case Src::Name: {
      std::size_t len = 0;
      char text[LEC_NAME_MAX];
      if (get_lec_configname(n, c.object, 49, text, &len) < 0) return driverFailed();
      return answerBytes(text, len, var_len);
    }
    case Src::Address:
      if (get_atm_address(return_buf, n, c.object) < 0) return driverFailed();
      *var_len = 20;
      return return_buf;
    case Src::Word:
      if (get_dai_resp(4, n, c.object, RespKind::Word, &word) < 0) return driverFailed();
      return answerNumber(word, var_len);
    case Src::Half:
      if (get_dai_resp(2, n, c.object, RespKind::Half, &word) < 0) return driverFailed();
      return answerNumber(word, var_len);
  }
  return nullptr;
}

// The tables indexed by (n): mapped LECs in ascending n.
template <std::size_t N>
const unsigned char* byLecIndex(const variable* vp, UINT* name, std::size_t* length, int exact,
                                std::size_t* var_len, WriteMethod* write_method,
                                const Column (&columns)[N], bool logMiss) {
  *write_method = nullptr;
  const Column* column = findColumn(columns, vp->magic);
  if (column == nullptr || column->src == Src::Nothing) return nullptr;
  for (int n = 0; n < active_lec_interfaces; ++n) {
    if (!mapped(n)) continue;
    Candidate c(vp, {static_cast<UINT>(n)});
    if (!c.hits(name, *length, exact)) continue;
    const unsigned char* value = fetch(*column, n, var_len);
    if (value == nullptr) return nullptr;
    c.writeTo(name, length);
    return value;
  }
  if (logMiss) LogEvent(1, "Lec Dll: Before get_lec_rowstatus");
  return nullptr;
}
}  // namespace

// --------------------------------------------------------------- handlers

const unsigned char* var_lecConfig(const variable* vp, UINT* name, std::size_t* length, int exact,
                                   std::size_t* var_len, WriteMethod* write_method) {
  return byLecIndex(vp, name, length, exact, var_len, write_method, kConfig, true);
}

const unsigned char* var_lecStatus(const variable* vp, UINT* name, std::size_t* length, int exact,
                                   std::size_t* var_len, WriteMethod* write_method) {
  return byLecIndex(vp, name, length, exact, var_len, write_method, kStatus, false);
}

const unsigned char* var_lecStatistics(const variable* vp, UINT* name, std::size_t* length,
                                       int exact, std::size_t* var_len,
                                       WriteMethod* write_method) {
  return byLecIndex(vp, name, length, exact, var_len, write_method, kStatistics, false);
}

const unsigned char* var_lecServervcc(const variable* vp, UINT* name, std::size_t* length,
                                      int exact, std::size_t* var_len,
                                      WriteMethod* write_method) {
  return byLecIndex(vp, name, length, exact, var_len, write_method, kServerVcc, false);
}

const unsigned char* var_lecMapping(const variable* vp, UINT* name, std::size_t* length, int exact,
                                    std::size_t* var_len, WriteMethod* write_method) {
  *write_method = nullptr;
  // Every ifIndex some LEC maps to, ascending, with the first LEC that has it.
  std::vector<std::pair<std::int32_t, int>> byIfIndex;
  for (int n = 0; n < active_lec_interfaces; ++n)
    if (mapped(n) && lecMapping[n] > 0) byIfIndex.emplace_back(lecMapping[n], n);
  std::stable_sort(byIfIndex.begin(), byIfIndex.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [ifIndex, n] : byIfIndex) {
    Candidate c(vp, {static_cast<UINT>(ifIndex)});
    if (!c.hits(name, *length, exact)) continue;
    c.writeTo(name, length);
    return answerNumber(n, var_len);
  }
  return nullptr;
}

const unsigned char* var_lecAtmaddr(const variable* vp, UINT* name, std::size_t* length, int exact,
                                    std::size_t* var_len, WriteMethod* write_method) {
  *write_method = nullptr;
  if (vp->magic != LECATMADDRESSSTATUS) return nullptr;
  for (int n = 0; n < active_lec_interfaces; ++n) {
    if (!mapped(n)) continue;
    std::uint8_t atm[20];
    if (get_atm_address(atm, n, lec_mib::lecATMAddress.type) < 0) return driverFailed();
    Candidate c(vp, static_cast<UINT>(n), atm, sizeof atm, true);
    if (!c.hits(name, *length, exact)) continue;
    int state = get_lec_state(n, lec_mib::lecState.type);
    if (state < 0) return driverFailed();
    c.writeTo(name, length);
    return answerNumber(state == 1 ? 2 : 1, var_len);  // 2 while in the initial state
  }
  return nullptr;
}

const unsigned char* var_lecMacaddr(const variable* vp, UINT* name, std::size_t* length, int exact,
                                    std::size_t* var_len, WriteMethod* write_method) {
  *write_method = nullptr;
  if (vp->magic != LECMACADDRESSATMBINDING) return nullptr;
  for (int n = 0; n < active_lec_interfaces; ++n) {
    if (!mapped(n)) continue;
    std::uint8_t mac[6];
    if (get_mac_address(mac, n) < 0) return driverFailed();
    Candidate c(vp, static_cast<UINT>(n), mac, sizeof mac, false);
    if (!c.hits(name, *length, exact)) continue;
    if (get_atm_address(return_buf, n, lec_mib::lecPrimaryAtmAddress.type) < 0)
      return driverFailed();
    c.writeTo(name, length);
    *var_len = 20;
    return return_buf;
  }
  return nullptr;
}

// The driver keeps no route descriptors: neither table has instances.
const unsigned char* var_lecRD(const variable*, UINT*, std::size_t*, int, std::size_t*,
                               WriteMethod* write_method) {
  *write_method = nullptr;
  return nullptr;
}

const unsigned char* var_lecArpRDtbl(const variable*, UINT*, std::size_t*, int, std::size_t*,
                                     WriteMethod* write_method) {
  *write_method = nullptr;
  return nullptr;
}

// ----------------------------------------------------------------- LE-ARP

namespace {
// The driver's walk over (n, MAC), as far as it has been read: its entries
// in the order the driver gave them, and where it goes on. The driver walks
// in ascending (n, MAC), so a search reads no further than the first entry
// at or past the name asked; each entry read serves every later search and
// every column of the requests begun within the memo's lifetime of its read
// (until the memo forgets), so a walk of the whole view reads each entry
// once a second at most. Entries are read in ascending order, so those too
// old are the first ones: the walk then goes on after the last of them. A
// walk whose entries are all too old begins at the last entry it read below
// the name asked (one request on, for a manager walking the view), and from
// LEC 0 once it is asked for a name at or below where it began. A driver
// that walks out of order is read from LEC 0 to its end and the entries
// sorted, so the answer never depends on its order.
class LeArpWalk {
 public:
  using Time = std::chrono::steady_clock::time_point;
  struct Entry {
    int n;
    learpentry body;  // the driver's reply: MAC, ATM address, entry type
    Time read;
  };

  // The entry a GET (exact) or GETNEXT asks for, or null; null and *failed
  // when a read it needed told nothing (the next search asks again).
  const Entry* find(const variable* vp, const UINT* name, std::size_t length, int exact,
                    bool* failed) {
    // Before the answer: below the request for a GET, not above it for a GETNEXT.
    auto before = [&](const Entry& e) {
      Candidate c(vp, static_cast<UINT>(e.n), e.body.mac_addr, sizeof e.body.mac_addr, false);
      return c.against(name, length) < (exact ? 0 : 1);
    };
    if (!fromStart_ && !before(start_)) restart();
    if (fresh() && !previous_.empty()) {
      auto past = std::partition_point(previous_.begin(), previous_.end(), before);
      if (past != previous_.begin()) beginAt(*std::prev(past));
    }
    while (!done_ && !failed_ && (entries_.empty() || !ordered_ || before(entries_.back()))) step();
    if (failed_) {
      failed_ = false;
      *failed = true;
      return nullptr;
    }
    if (!ordered_) {
      std::sort(entries_.begin(), entries_.end(),
                [](const Entry& a, const Entry& b) { return key(a) < key(b); });
      ordered_ = true;
    }
    auto first = std::partition_point(entries_.begin(), entries_.end(), before);
    if (first == entries_.end()) return nullptr;
    if (exact && Candidate(vp, static_cast<UINT>(first->n), first->body.mac_addr,
                           sizeof first->body.mac_addr, false)
                         .against(name, length) != 0)
      return nullptr;
    return &*first;
  }

  // The walk of the memo's reads: anew for live reads and once the memo has
  // forgotten (keeping the entries read in order to begin at); for each new
  // request without its entries too old for it.
  static LeArpWalk& current() {
    static LeArpWalk walk;
    const std::uint64_t scope = memo::scope();
    const std::uint64_t forgets = scope == 0 ? 0 : memo::forgets();
    if (scope == 0 || walk.scope_ == 0 || walk.forgets_ != forgets) {
      walk.anew(scope != 0 && walk.scope_ != 0);
      walk.forgets_ = forgets;
      walk.began_ = scope == 0 ? Time{} : memo::requestBegan();
    } else if (const Time began = memo::requestBegan(); began != walk.began_) {
      walk.began_ = began;
      walk.expire(began - std::chrono::milliseconds(memo::kLifetimeMs));
    }
    walk.scope_ = scope;
    return walk;
  }

 private:
  static std::pair<int, std::uint64_t> key(const Entry& e) {
    std::uint64_t k = 0;
    for (std::uint8_t b : e.body.mac_addr) k = k << 8 | b;
    return {e.n, k};
  }

  bool fresh() const { return fromStart_ && n_ == 0 && entries_.empty() && !done_; }

  // The driver's walk from an entry it gave: the next request asks for the
  // one after it.
  void beginAt(const Entry& e) {
    fromStart_ = false;
    start_ = e;
    n_ = e.n;
    std::memcpy(mac_, e.body.mac_addr, sizeof mac_);
  }

  // The walk from LEC 0 (this scope's walk begins no later again).
  void restart() { anew(false); }

  // Nothing read, for the same memo state; the entries read in order kept
  // to begin at, if asked.
  void anew(bool keepToBeginAt) {
    std::vector<Entry> read;
    if (keepToBeginAt && ordered_) read = std::move(entries_);
    const std::uint64_t scope = scope_, forgets = forgets_;
    const Time began = began_;
    *this = LeArpWalk{};
    scope_ = scope;
    forgets_ = forgets;
    began_ = began;
    previous_ = std::move(read);
  }

  // Forgets the entries read at or before cutoff. Read in ascending order,
  // they are the first ones, and the walk goes on after the last of them;
  // read out of order, every entry goes, and so does every entry once the
  // read that ended the walk (its end, or a failure) is that old.
  void expire(Time cutoff) {
    const bool endTooOld = done_ && doneAt_ <= cutoff;
    if (!endTooOld && (entries_.empty() || entries_.front().read > cutoff)) return;
    if (endTooOld || !ordered_ || entries_.back().read <= cutoff) return anew(true);
    auto kept = std::partition_point(entries_.begin(), entries_.end(),
                                     [&](const Entry& e) { return e.read <= cutoff; });
    fromStart_ = false;
    start_ = *std::prev(kept);
    entries_.erase(entries_.begin(), kept);
  }

  // One more entry of the driver's walk: an unmapped n is passed over, and a
  // call the driver fails ends the walk (the end of the table).
  void step() {
    while (n_ < active_lec_interfaces) {
      if (!mapped(n_)) {
        ++n_;
        std::memset(mac_, 0, sizeof mac_);
        continue;
      }
      Entry e{};
      std::memcpy(e.body.mac_addr, mac_, sizeof mac_);
      int n = n_;
      const int read = read_learp_entry(&e.body, &n, 1);
      if (read == LEARP_FAILED) {
        failed_ = true;
        return;
      }
      if (read < 0) break;
      e.n = n;
      e.read = memo::lastRead();
      // A reply the memo kept can be older than the entries before it: they
      // count as read no later, so the oldest entries stay the first ones.
      for (auto it = entries_.rbegin(); it != entries_.rend() && it->read > e.read; ++it)
        it->read = e.read;
      n_ = n;
      std::memcpy(mac_, e.body.mac_addr, sizeof mac_);
      const Entry& last = entries_.empty() ? start_ : entries_.back();
      const bool ascending = (entries_.empty() && fromStart_) || key(last) < key(e);
      // A walk begun later relies on the driver's order: out of order, it is
      // read again from LEC 0.
      if (!ascending && !fromStart_) {
        restart();
        continue;
      }
      // A driver that names an entry twice would keep the walk going forever.
      if (!seen_.insert(key(e)).second) break;
      if (!ascending) ordered_ = false;
      entries_.push_back(e);
      return;
    }
    done_ = true;
    doneAt_ = memo::lastRead();
  }

  std::uint64_t scope_ = 0;
  std::uint64_t forgets_ = 0;  // memo::forgets() when the walk began
  Time began_{};                // the request it last served
  std::vector<Entry> entries_;
  std::vector<Entry> previous_;  // the scope before's entries, in order
  bool fromStart_ = true;        // else the walk began after start_
  Entry start_{};
  int n_ = 0;  // where the walk goes on
  std::uint8_t mac_[6] = {};
  bool done_ = false;
  Time doneAt_{};  // when the read that ended the walk was asked
  bool ordered_ = true;  // each entry above the one before
  bool failed_ = false;  // the last read told nothing: the walk goes on from there
  std::set<std::pair<int, std::uint64_t>> seen_;
};
}  // namespace

// A GET takes the walk's entry equal to the request, a GETNEXT the first
// above it; every column answers from the driver's reply of the walk.
const unsigned char* var_lecArptbl(const variable* vp, UINT* name, std::size_t* length, int exact,
                                   std::size_t* var_len, WriteMethod* write_method) {
  *write_method = set_learp;
  if (vp->magic == LEARPMACADDRESS) return nullptr;
  // No client has an index past the last one: a GET or SET naming one asks
  // the driver nothing (its LE-ARP tables would be read in full to find no
  // entry).
  if (exact && *length > 14 && name[14] >= static_cast<UINT>(MAX_LECS)) return nullptr;
  bool failed = false;
  const LeArpWalk::Entry* e = LeArpWalk::current().find(vp, name, *length, exact, &failed);
  if (failed) return driverFailed();
  if (e == nullptr) return nullptr;
  const LeArpWalk::Entry hit = *e;
  unsigned char value[sizeof hit.body.atm_address];
  if (learp_column(hit.body, static_cast<int>(vp->magic), value) < 0) return nullptr;
  Candidate(vp, static_cast<UINT>(hit.n), hit.body.mac_addr, sizeof hit.body.mac_addr, false)
      .writeTo(name, length);
  if (vp->magic == LEARPATMADDRESS) return answerBytes(value, sizeof value, var_len);
  std::int32_t number;
  std::memcpy(&number, value, sizeof number);
  return answerNumber(number, var_len);
}

std::size_t pending_learp_rows() {
  std::size_t pending = 0;
  for (const auto& b : leArpTable)
    pending += static_cast<std::size_t>(std::distance(b.begin(), b.end()));
  return pending;
}

namespace {
bool expired(const learptable& row, std::chrono::steady_clock::time_point now) {
  return now - row.changed >= std::chrono::seconds(LEARP_PENDING_SECONDS);
}
}  // namespace

void expire_learp_rows() {
  const auto now = memo::now();
  for (auto& bucket : leArpTable)
    bucket.remove_if([now](const learptable& row) { return expired(row, now); });
}

learptable* get_learp_index(int lec, const std::uint8_t* mac, bool* added) {
  auto& bucket = leArpTable[lec];
  for (learptable& row : bucket)
    if (std::memcmp(row.leArpMacAddress, mac, 6) == 0) return &row;
  // A manager with the write community must not grow the agent without
  // bound: past the limit a new row is refused as when memory runs out.
  if (pending_learp_rows() >= MAX_PENDING_LEARP_ROWS) return nullptr;
  try {
    learptable& row = bucket.emplace_front();
    row.lecindex = lec;
    std::memcpy(row.leArpMacAddress, mac, 6);
    row.changed = memo::now();
    if (added != nullptr) *added = true;
    return &row;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {
constexpr UINT kLeArpEntry[] = {1, 3, 6, 1, 4, 1, 353, 5, 3, 1, 1, 9, 1};
constexpr std::size_t kLeArpNameLength = std::size(kLeArpEntry) + 1 + 1 + 6;  // column, n, MAC
// What an entry made through the agent reads as its leArpEntryType: the
// driver marks it as not learnt, and no other type can be asked of it.
constexpr std::int32_t kMadeEntryType = 3;

// One binding's part of a row: its column and value, checked.
struct RowColumn {
  UINT column = 0;
  int n = 0;
  std::uint8_t mac[6] = {};
};

// The binding's name as an LE-ARP row and column; noSuchName when it names
// none.
LONG leArpName(const AsnObjectIdentifier& oid, RowColumn* out) {
  if (oid.idLength != kLeArpNameLength ||
      !std::equal(std::begin(kLeArpEntry), std::end(kLeArpEntry), oid.ids))
    return SNMP_ERRORSTATUS_NOSUCHNAME;
  out->column = oid.ids[13];
  if (oid.ids[14] >= static_cast<UINT>(MAX_LECS)) return SNMP_ERRORSTATUS_NOSUCHNAME;
  out->n = static_cast<int>(oid.ids[14]);
  for (int i = 0; i < 6; ++i) {
    // A MAC sub-identifier is one byte; a larger one names no entry.
    if (oid.ids[15 + i] > 0xFF) return SNMP_ERRORSTATUS_NOSUCHNAME;
    out->mac[i] = static_cast<std::uint8_t>(oid.ids[15 + i]);
  }
  return SNMP_ERRORSTATUS_NOERROR;
}

// What the bindings of one request ask of one row, checked binding by
// binding as they come.
struct RowWrite {
  bool hasAddress = false;
  std::uint8_t address[20] = {};
  bool hasType = false;
  std::int32_t type = 0;
  std::int32_t status = 0;  // 0: not written
};

LONG takeColumn(UINT column, const AsnAny& value, RowWrite* w) {
  switch (column) {
    case LEARPATMADDRESS:
      if (value.asnType != ASN_OCTETSTRING || value.asnValue.string.length != 20)
        return SNMP_ERRORSTATUS_NOSUCHNAME;
      std::memcpy(w->address, value.asnValue.string.stream, 20);
      w->hasAddress = true;
      return SNMP_ERRORSTATUS_NOERROR;
    case LEARPENTRYTYPE:
      if (value.asnType != ASN_INTEGER) return SNMP_ERRORSTATUS_NOSUCHNAME;
      if (value.asnValue.number < 1 || value.asnValue.number > 5) return SNMP_ERRORSTATUS_BADVALUE;
      w->type = value.asnValue.number;
      w->hasType = true;
      return SNMP_ERRORSTATUS_NOERROR;
    case LEARPROWSTATUS:
      if (value.asnType != ASN_INTEGER) return SNMP_ERRORSTATUS_NOSUCHNAME;
      if (value.asnValue.number < 1 || value.asnValue.number > 6) return SNMP_ERRORSTATUS_BADVALUE;
      w->status = value.asnValue.number;
      return SNMP_ERRORSTATUS_NOERROR;
    default:
      return SNMP_ERRORSTATUS_NOSUCHNAME;
  }
}

bool sameRow(const RowColumn& a, const RowColumn& b) {
  return a.n == b.n && std::memcmp(a.mac, b.mac, 6) == 0;
}

// The columns this request has written so far to rows whose last binding
// is still to come: a row is acted on once, at its last binding.
struct Staged {
  RowColumn row;
  RowWrite write;
};
std::vector<Staged> staged;
std::uint64_t stagedFor = 0;  // the SET they belong to

RowWrite* stagedRow(const RowColumn& row) {
  for (Staged& s : staged)
    if (sameRow(s.row, row)) return &s.write;
  return nullptr;
}

// Whether a binding after the one being applied writes the same row.
bool laterBindingOf(const RowColumn& row) {
  const SetRequest& request = set_request();
  for (std::size_t i = request.current + 1; i < request.bindings.size(); ++i) {
    RowColumn other;
    if (leArpName(request.bindings[i].name, &other) == SNMP_ERRORSTATUS_NOERROR &&
        sameRow(other, row))
      return true;
  }
  return false;
}

LONG applyRow(const RowColumn& row, const RowWrite& w);
}  // namespace

// Each binding is checked as it comes; a row's columns are kept until the
// request's last binding of that row, which acts on the row as a whole.
LONG set_learp(RFC1157VarBind* binding, const unsigned char*) {
  RowColumn row;
  if (LONG status = leArpName(binding->name, &row); status != SNMP_ERRORSTATUS_NOERROR)
    return status;
  const SetRequest& request = set_request();
  if (stagedFor != request.serial) {
    staged.clear();
    stagedFor = request.serial;
  }
  RowWrite* w = stagedRow(row);
  RowWrite fresh;
  if (LONG status = takeColumn(row.column, binding->value, w != nullptr ? w : &fresh);
      status != SNMP_ERRORSTATUS_NOERROR)
    return status;
  if (w == nullptr) {
    staged.push_back({row, fresh});
    w = &staged.back().write;
  }
  if (laterBindingOf(row)) return SNMP_ERRORSTATUS_NOERROR;
  const RowWrite whole = *w;
  staged.erase(std::find_if(staged.begin(), staged.end(),
                            [&](const Staged& s) { return sameRow(s.row, row); }));
  return applyRow(row, whole);
}

namespace {
void dropPending(const learptable* row) {
  leArpTable[row->lecindex].remove_if([row](const learptable& r) { return &r == row; });
}

learptable* findPending(const RowColumn& row) {
  for (learptable& r : leArpTable[row.n])
    if (std::memcmp(r.leArpMacAddress, row.mac, 6) == 0) return &r;
  return nullptr;
}

// A row the driver has: it can only stay as it is, or go. Columns that
// say what it holds already change nothing; any other cannot be applied.
LONG applyToEntry(const RowColumn& row, const RowWrite& w, const learpentry& entry) {
  if (w.hasAddress && std::memcmp(w.address, entry.atm_address, 20) != 0)
    return SNMP_ERRORSTATUS_INCONSISTENTVALUE;
  if (w.hasType && w.type != (entry.entry_type != 0 ? kMadeEntryType : 2))
    return SNMP_ERRORSTATUS_INCONSISTENTVALUE;
  switch (w.status) {
    case 0:
    case 1:  // active on an active row
      return SNMP_ERRORSTATUS_NOERROR;
    case 6: {
      // Only the driver's answer says the entry went.
      if (set_learp_entry(row.n, row.mac, entry.atm_address, 2) < 0) return SNMP_ERRORSTATUS_GENERR;
      if (learptable* p = findPending(row)) dropPending(p);
      return SNMP_ERRORSTATUS_NOERROR;
    }
    default:  // created already; and the driver holds no entry out of service
      return SNMP_ERRORSTATUS_INCONSISTENTVALUE;
  }
}

// A row the driver does not have: the agent's pending row, if any,
// completed by this request's columns.
LONG applyToPending(const RowColumn& row, const RowWrite& w) {
  learptable* pending = findPending(row);
  if (w.hasType && w.type != kMadeEntryType) return SNMP_ERRORSTATUS_INCONSISTENTVALUE;
  if (w.status == 6) {
    if (pending == nullptr) return SNMP_ERRORSTATUS_NOSUCHNAME;  // nothing to destroy
    dropPending(pending);
    return SNMP_ERRORSTATUS_NOERROR;
  }
  if (w.status == 1 || w.status == 4) {
    const bool known = w.hasAddress || (pending != nullptr && pending->hasAddress);
    if (!known) return SNMP_ERRORSTATUS_INCONSISTENTVALUE;  // never made with a zero address
    const std::uint8_t* atm = w.hasAddress ? w.address : pending->leArpAtmAddress;
    if (set_learp_entry(row.n, row.mac, atm, 1) < 0) return SNMP_ERRORSTATUS_GENERR;
    if (pending != nullptr) dropPending(pending);
    return SNMP_ERRORSTATUS_NOERROR;
  }
  // Not yet complete (createAndWait, notInService, notReady or columns
  // alone): kept for later SETs.
  bool added = false;
  if (pending == nullptr) {
    pending = get_learp_index(row.n, row.mac, &added);
    if (pending == nullptr) {
      LogEventf(4, "Lec Dll:LE-ARP row refused: %zu rows wait for their status already",
                pending_learp_rows());
      return SNMP_ERRORSTATUS_RESOURCEUNAVAILABLE;
    }
  }
  if (w.hasAddress) {
    std::memcpy(pending->leArpAtmAddress, w.address, 20);
    pending->hasAddress = true;
  }
  if (w.hasType) pending->leArpEntryType = w.type;
  if (w.status != 0) pending->leArpRowStatus = w.status;
  pending->changed = memo::now();
  return SNMP_ERRORSTATUS_NOERROR;
}

LONG applyRow(const RowColumn& row, const RowWrite& w) {
  expire_learp_rows();
  learpentry entry{};
  std::memcpy(entry.mac_addr, row.mac, 6);
  int n = row.n;
  const int read = read_learp_entry(&entry, &n, 0);
  if (read == LEARP_FAILED) return SNMP_ERRORSTATUS_GENERR;
  if (read > 0) return applyToEntry(row, w, entry);
  return applyToPending(row, w);
}
}  // namespace

// ------------------------------------------------------------------ table

using namespace mib_rows;

// Rows of 1.3.6.1.4.1.353.5.3.1.1.<t>.1.<c>: indexed by (n) or (ifIndex);
// by (n, 20, ATM address); by (n, MAC); route descriptors by three values.
#define ROW1(t, c, type, acl, fn) {{1, 3, 6, 1, 4, 1, 353, 5, 3, 1, 1, t, 1, c, P}, 15, type, c, acl, fn}
#define ROWATM(c, type, acl, fn)                                                               \
  {{1, 3, 6, 1, 4, 1, 353, 5, 3, 1, 1, 6, 1, c, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, \
    P, P, P, P, P, P},                                                                         \
   36, type, c, acl, fn}
#define ROWMAC(t, c, type, acl, fn) \
  {{1, 3, 6, 1, 4, 1, 353, 5, 3, 1, 1, t, 1, c, P, P, P, P, P, P, P}, 21, type, c, acl, fn}
#define ROWRD(t, c, type, acl, fn) \
  {{1, 3, 6, 1, 4, 1, 353, 5, 3, 1, 1, t, 1, c, P, P, P}, 17, type, c, acl, fn}

const variable lec_variables[LEC_VARIABLES] = {
    // lecConfigTable
    ROW1(1, 1, INT, NA, var_lecConfig),
    ROW1(1, 2, INT, RW, var_lecConfig),
    ROW1(1, 3, STR, RW, var_lecConfig),
    ROW1(1, 4, INT, RW, var_lecConfig),
    ROW1(1, 5, INT, RW, var_lecConfig),
    ROW1(1, 6, INT, RW, var_lecConfig),
    ROW1(1, 7, STR, RW, var_lecConfig),
    ROW1(1, 8, STR, RW, var_lecConfig),
    ROW1(1, 9, INT, RW, var_lecConfig),
    ROW1(1, 10, INT, RW, var_lecConfig),
    ROW1(1, 11, INT, RW, var_lecConfig),
    ROW1(1, 12, INT, RW, var_lecConfig),
    ROW1(1, 13, INT, RW, var_lecConfig),
    ROW1(1, 14, INT, RW, var_lecConfig),
    ROW1(1, 15, INT, RW, var_lecConfig),
    ROW1(1, 16, INT, RW, var_lecConfig),
    ROW1(1, 17, INT, RW, var_lecConfig),
    ROW1(1, 18, INT, RW, var_lecConfig),
    ROW1(1, 19, INT, RW, var_lecConfig),
    ROW1(1, 20, INT, RW, var_lecConfig),
    ROW1(1, 21, INT, RW, var_lecConfig),
    ROW1(1, 22, INT, RW, var_lecConfig),
    ROW1(1, 23, INT, RW, var_lecConfig),
    // lecStatusTable
    ROW1(2, 1, INT, RO, var_lecStatus),
    ROW1(2, 2, STR, RO, var_lecStatus),
    ROW1(2, 3, INT, RO, var_lecStatus),
    ROW1(2, 4, INT, RO, var_lecStatus),
    ROW1(2, 5, INT, RO, var_lecStatus),
    ROW1(2, 6, INT, RO, var_lecStatus),
    ROW1(2, 7, INT, RO, var_lecStatus),
    ROW1(2, 8, INT, RO, var_lecStatus),
    ROW1(2, 9, INT, RO, var_lecStatus),
    ROW1(2, 10, STR, RO, var_lecStatus),
    ROW1(2, 11, INT, RO, var_lecStatus),
    ROW1(2, 12, INT, RO, var_lecStatus),
    ROW1(2, 13, INT, RO, var_lecStatus),
    ROW1(2, 14, STR, RO, var_lecStatus),
    ROW1(2, 15, STR, RO, var_lecStatus),
    ROW1(2, 16, INT, RO, var_lecStatus),
    // lecMappingTable
    ROW1(3, 1, INT, RO, var_lecMapping),
    // lecStatisticsTable
    ROW1(4, 1, CNT, RO, var_lecStatistics),
    ROW1(4, 2, CNT, RO, var_lecStatistics),
    ROW1(4, 3, CNT, RO, var_lecStatistics),
    ROW1(4, 4, CNT, RO, var_lecStatistics),
    ROW1(4, 5, CNT, RO, var_lecStatistics),
    ROW1(4, 6, CNT, RO, var_lecStatistics),
    ROW1(4, 7, CNT, RO, var_lecStatistics),
    // lecServerVccTable
    ROW1(5, 1, INT, RO, var_lecServervcc),
    ROW1(5, 2, INT, RO, var_lecServervcc),
    ROW1(5, 3, INT, RO, var_lecServervcc),
    ROW1(5, 4, INT, RO, var_lecServervcc),
    ROW1(5, 5, INT, RO, var_lecServervcc),
    ROW1(5, 6, INT, RO, var_lecServervcc),
    ROW1(5, 7, INT, RO, var_lecServervcc),
    ROW1(5, 8, INT, RO, var_lecServervcc),
    ROW1(5, 9, INT, RO, var_lecServervcc),
    ROW1(5, 10, INT, RO, var_lecServervcc),
    ROW1(5, 11, INT, RO, var_lecServervcc),
    ROW1(5, 12, INT, RO, var_lecServervcc),
    ROW1(5, 13, INT, RO, var_lecServervcc),
    ROW1(5, 14, INT, RO, var_lecServervcc),
    ROW1(5, 15, INT, RO, var_lecServervcc),
    // lecAtmAddressTable
    ROWATM(1, STR, NA, var_lecAtmaddr),
    ROWATM(2, INT, RW, var_lecAtmaddr),
    // lecMACAddressTable
    ROWMAC(7, 1, STR, NA, var_lecMacaddr),
    ROWMAC(7, 2, STR, RO, var_lecMacaddr),
    // lecRouteDescrTable
    ROWRD(8, 1, INT, NA, var_lecRD),
    ROWRD(8, 2, INT, NA, var_lecRD),
    ROWRD(8, 3, STR, RO, var_lecRD),
    // leArpTable
    ROWMAC(9, 1, STR, NA, var_lecArptbl),
    ROWMAC(9, 2, STR, RW, var_lecArptbl),
    ROWMAC(9, 3, INT, RO, var_lecArptbl),
    ROWMAC(9, 4, INT, RW, var_lecArptbl),
    ROWMAC(9, 5, INT, RW, var_lecArptbl),
    // leRDArpTable
    ROWRD(10, 1, INT, NA, var_lecArpRDtbl),
    ROWRD(10, 2, INT, NA, var_lecArpRDtbl),
    ROWRD(10, 3, STR, RW, var_lecArpRDtbl),
    ROWRD(10, 4, INT, RW, var_lecArpRDtbl),
    ROWRD(10, 5, INT, RW, var_lecArpRDtbl),
};

#undef ROW1
#undef ROWATM
#undef ROWMAC
#undef ROWRD
