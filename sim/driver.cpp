// The simulated driver's request frame (size checks, kind look-up, scope
// checks, injected faults, the handler), its TCP/IP interface table, its
// control operations and its journal: the model under one lock, the journal
// under its own.
#include "sim/driver.h"
#include <algorithm>
#include <chrono>
#include <cstring>
#include <strings.h>
#include <thread>
#include "platform/tcpip/tcpinfo.h"
#include "platform/win32/registry.h"
#include "sim/scenario.h"

namespace sim {
namespace {
// Callers at once hold the request locks for about a microsecond: a short
// spin before sleeping spares each of them the wake-up a sleeper costs.
std::unique_lock<std::mutex> lockBriefly(std::mutex& m) {
  // Up to 200 tries without blocking, each followed by a pause instruction on x86, before falling
  // back to a blocking lock.
  for (int i = 0; i < 200; ++i) {
    // adopt_lock hands the lock that try_lock already took to the guard.
    if (m.try_lock()) return std::unique_lock<std::mutex>(m, std::adopt_lock);
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  return std::unique_lock<std::mutex>(m);
}
}  // namespace
namespace {

const Kind* findKind(std::uint16_t prim, std::uint16_t type, bool& primKnown) {
  primKnown = false;
  // The board, lane and signalling tables are searched in that order. primKnown records whether
  // any table has the primitive, so the caller can tell a bad type from a bad primitive.
  for (auto kinds : {boardKinds(), laneKinds(), sigIpKinds()})
    for (const Kind& k : kinds) {
      if (k.kind.prim != prim) continue;
      primKnown = true;
      if (k.kind.type == type) return &k;
    }
  return nullptr;
}

// These two primitives carry a larger header, so their body begins after SigDaiMsgHdr instead of
// req_param_t.
bool signalling(std::uint16_t prim) { return prim == DAI_PRIM_SIG_INFO || prim == DAI_PRIM_SIG_CFG; }

std::uint32_t speedOf(std::uint32_t phyType) {
  switch (phyType) {
    case 1: return 25600000;
    case 5: return 44736000;
    case 6: return 34368000;
    // Any phyType not listed gets this rate.
    default: return 155520000;
  }
}


}  // namespace

// An empty Bindings falls back to the registry. The model is built from the scenario at the
// clock's current time. Journal slots and the byte ring are allocated once; the ring is left
// uninitialised and is read only where record has written.
Driver::Driver(const Clock& clock, std::string scenarioJson, Bindings bindings)
    : clock_(clock),
      scenario_(std::move(scenarioJson)),
      bindings_(bindings ? std::move(bindings) : Bindings(registryBindings)),
      model_(parseScenario(scenario_, clock.now())),
      slots_(kJournalMax),
      bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(kJournalData)) {}

// ---------------------------------------------------------------- requests

bool Driver::request(DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                     std::vector<std::uint8_t>& out, ClientId client) {
  // Answered in the caller's buffer, whose room a server keeps from one
  // request to the next.
  out.assign(in.begin(), in.end());
  // Every request is counted, including those that fail.
  served_.fetch_add(1, std::memory_order_relaxed);
  bool ok;
  {
    auto lock = lockBriefly(mu_);
    // Any code other than DAI_IOCTL fails without touching the model.
    ok = code == DAI_IOCTL && answer(out, outSize, client);
  }
  // A failed call returns no bytes, and the journal records the empty output.
  if (!ok) out.clear();
  // Journalled outside the model's lock, so that callers at once wait only
  // for one another's answers.
  record("kr7140", code, in, out, ok);
  // The delay comes after journalling and outside both locks, so other callers are not held up by
  // it.
  if (const long delay = delayMicros_.load(std::memory_order_relaxed); delay > 0)
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
  return ok;
}

// Erases the range between the lowest keys for client and for client + 1. That covers every
// session of the client, given keys ordered by client first.
void Driver::clientGone(ClientId client) {
  auto lock = lockBriefly(mu_);
  sessions_.erase(sessions_.lower_bound(SessionKey{client, 0, 0, 0, 0}),
                  sessions_.lower_bound(SessionKey{client + 1, 0, 0, 0, 0}));
}

bool Driver::answer(std::vector<std::uint8_t>& rec, std::size_t outSize, ClientId client) {
  constexpr std::size_t H = sizeof(req_param_t);
  // The call fails outright only when there is no room for a header; every later problem is a
  // status in the reply.
  if (rec.size() < H || outSize < H) return false;  // not even a header to answer in
  req_param_t hdr;
  std::memcpy(&hdr, rec.data(), H);
  if (hdr.size < H) return false;
  auto reply = [&](std::uint16_t status) {
    hdr.resp_status = status;
    std::memcpy(rec.data(), &hdr, H);
    return true;
  };
  // The record must be exactly what was sent and fit the caller's buffer;
  // otherwise only the header comes back, within both lengths.
  if (hdr.size != rec.size() || hdr.size > outSize) {
    rec.resize(std::min<std::size_t>({hdr.size, rec.size(), outSize}));
    return reply(INVALID_BUFSIZE);
  }
  bool primKnown;
  const Kind* kind = findKind(hdr.primitive, hdr.type, primKnown);
  // The checks run in order: primitive and type, minimum size, link, unit, then injected faults.
  // So a fault fires only on a request that would otherwise reach its handler.
  if (!kind) return reply(primKnown ? INVALID_DAI_TYPE : INVALID_DAI_PRIMITIVE);
  if (hdr.size < kind->minSize) return reply(INVALID_BUFSIZE);
  // Board- and client-scoped kinds need a present adapter at hdr.link.
  if (kind->scope != Scope::None &&
      (hdr.link >= MAX_ADAPTERS || !model_.adapters[hdr.link].present))
    return reply(INVALID_LINK);
  if (kind->scope == Scope::Client && hdr.unit >= MAX_CLIENTS) return reply(INVALID_UNIT);
  Fault fault;
  if (takeFault(hdr.primitive, hdr.type, fault)) {
    // A failCall fault makes the device call itself fail; otherwise its status is answered with
    // the header unchanged.
    if (fault.failCall) return false;
    return reply(fault.status);
  }
  // What the caller did not send as input is the reply area: start it clean.
  std::size_t bodyOff = signalling(hdr.primitive) ? sizeof(SigDaiMsgHdr) : H;
  // sizeInOut is clamped between bodyOff and the record's length: a smaller value still keeps the
  // header, and a larger one zeroes nothing.
  std::size_t input = std::clamp<std::size_t>(hdr.sizeInOut, bodyOff, rec.size());
  std::fill(rec.begin() + static_cast<std::ptrdiff_t>(input), rec.end(), 0);
  hdr.resp_status = DAI_SUCCESS;
  Ctx c{model_, clock_.now(), rec, hdr, bodyOff, sessions_, client};
  kind->handle(c);
  if (c.failCall) return false;
  // The header, with any status or fields the handler set, is written back over the record's first
  // H bytes.
  std::memcpy(rec.data(), &hdr, H);
  return true;
}

// The first armed fault in order wins, with type -1 matching any type. hit is copied before the
// count drops, and the fault is erased once its count reaches zero.
bool Driver::takeFault(std::uint16_t prim, std::uint16_t type, Fault& hit) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->prim != prim || (it->type >= 0 && it->type != type)) continue;
    hit = *it;
    if (--it->count <= 0) faults_.erase(it);
    return true;
  }
  return false;
}

// ------------------------------------------------ TCP/IP interface table

std::vector<Interface> Driver::interfaces() {
  std::lock_guard lock(mu_);
  return interfacesLocked();
}

// Callers must hold mu_; bindings_ runs on every call, under that lock.
std::vector<Interface> Driver::interfacesLocked() {
  std::vector<std::string> bound = bindings_();
  auto isBound = [&](const std::string& exp) {
    return std::any_of(bound.begin(), bound.end(),
                       [&](const std::string& b) { return strcasecmp(b.c_str(), exp.c_str()) == 0; });
  };
  struct Layer {
    const char* service;
    const char* descr;
    std::uint32_t type;
  };
  static constexpr Layer LAYERS[] = {{"Kr7140sisonetline", "Sonetline", 39},
                                     {"Kr7140sisonetpath", "Sonetpath", 39},
                                     {"Kr7140siatm", "atm", 37}};
  double now = clock_.now();
  std::vector<Interface> v;
  for (int n = 0; n < MAX_ADAPTERS; ++n) {
    const Adapter& a = model_.adapters[n];
    if (!a.present) continue;
    for (const Layer& l : LAYERS) {
      // A layer appears only when the TCP/IP export list holds \Device\Tcpip\<service><board>,
      // compared case-insensitively.
      if (!isBound(std::string("\\Device\\Tcpip\\") + l.service + std::to_string(n))) continue;
      Interface i;
      i.descr = l.descr + std::to_string(n);
      i.type = l.type;
      i.mtu = 9180;
      i.speed = speedOf(a.phyType);
      i.oper = a.linkUp ? 1 : 2;
      i.mac = a.mac;
      v.push_back(i);
    }
  }
  // n is the flat client number, board * MAX_CLIENTS + unit, and the description uses it: board 1,
  // unit 2 is MAX_CLIENTS + 2.
  for (int n = 0; n < MAX_ADAPTERS * MAX_CLIENTS; ++n) {
    const Adapter& a = model_.adapters[n / MAX_CLIENTS];
    const Lec& l = a.lec[n % MAX_CLIENTS];
    if (!a.present || !(l.declared || l.enabled)) continue;
    Interface i;
    i.descr = "Corventine ATM client" + std::to_string(n);
    i.type = l.lanType == 2 ? 9 : 6;
    i.mtu = lecFrameBytes(l.mtu) - 16;
    i.speed = speedOf(a.phyType);
    // Only client state 7 counts as operationally up.
    i.oper = lecState(a, l, now) == 7 ? 1 : 2;
    i.mac = a.mac;
    v.push_back(i);
  }
  Interface loop;
  loop.descr = "MS TCP Loopback interface";
  loop.type = 24;
  loop.mtu = 32768;
  loop.speed = 10000000;
  v.push_back(loop);
  // Dense indexes with the loopback, index 1, answered last.
  for (std::size_t i = 0; i < v.size(); ++i) {
    // With three entries, indexes run 2, 3, 1: the loopback keeps index 1 though it is listed
    // last.
    v[i].index = i + 1 == v.size() ? 1 : static_cast<std::uint32_t>(i + 2);
    auto admin = adminStatus_.find(v[i].descr);
    // Admin overrides are keyed by description, so they hold across rebuilds of this list.
    if (admin != adminStatus_.end()) v[i].admin = static_cast<std::uint32_t>(admin->second);
    // Any admin status other than up forces oper down.
    if (v[i].admin != 1) v[i].oper = 2;
  }
  return v;
}

bool Driver::tcpRequest(DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                        std::vector<std::uint8_t>& out) {
  using namespace tcpip;
  std::lock_guard lock(mu_);
  bool ok = false;
  std::vector<std::uint8_t> reply;
  TCP_REQUEST_QUERY_INFORMATION_EX q;
  // The input must be exactly one query, and the output must have room for a whole IFEntry.
  if (code == IOCTL_TCP_QUERY_INFORMATION_EX && in.size() == sizeof q && outSize >= sizeof(IFEntry)) {
    std::memcpy(&q, in.data(), sizeof q);
    const TDIObjectID& id = q.ID;
    auto ifs = interfacesLocked();
    if (id.toi_entity.tei_entity == IF_ENTITY && id.toi_class == INFO_CLASS_PROTOCOL &&
        id.toi_type == INFO_TYPE_PROVIDER && id.toi_id == IF_MIB_STATS_ID &&
        id.toi_entity.tei_instance < ifs.size()) {
      const Interface& i = ifs[id.toi_entity.tei_instance];
      IFEntry e{};
      e.if_index = i.index;
      e.if_type = i.type;
      e.if_mtu = i.mtu;
      e.if_speed = i.speed;
      // The loopback reports no physical address.
      e.if_physaddrlen = i.type == 24 ? 0 : 6;
      std::copy(i.mac.begin(), i.mac.end(), e.if_physaddr);
      e.if_adminstatus = i.admin;
      e.if_operstatus = i.oper;
      e.if_descrlen = static_cast<std::uint32_t>(i.descr.size());
      std::memcpy(e.if_descr, i.descr.data(), i.descr.size());
      reply.resize(sizeof e);
      std::memcpy(reply.data(), &e, sizeof e);
      ok = true;
    }
  }
  // Unlike request, a failure leaves out as the caller gave it.
  if (ok) out = reply;
  // Journalled while mu_ is held, so journalMu_ is taken inside mu_, the same order reset uses.
  record("Tcp", code, in, reply, ok);
  return ok;
}

// A registry that cannot be read counts as no bindings.
std::vector<std::string> registryBindings() { return readRegistryBindings().value_or(std::vector<std::string>{}); }

std::optional<std::vector<std::string>> readRegistryBindings() {
  std::vector<std::string> out;
  HKEY key;
  // No key or no value is a machine without TCP/IP bindings; any other
  // failure is a registry that cannot be read.
  if (LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Linkage", 0,
                              KEY_QUERY_VALUE, &key);
      rc != ERROR_SUCCESS)
    return rc == ERROR_FILE_NOT_FOUND ? std::optional(out) : std::nullopt;
  DWORD type = 0, size = 0;
  // The first query asks only for the size.
  LONG rc = RegQueryValueExA(key, "Export", nullptr, &type, nullptr, &size);
  if (rc == ERROR_SUCCESS && size) {
    std::vector<BYTE> data(size);
    if ((rc = RegQueryValueExA(key, "Export", nullptr, &type, data.data(), &size)) == ERROR_SUCCESS) {
      std::string cur;
      // The value is split at NUL bytes. Empty pieces, such as a double NUL, are dropped, and a
      // last piece with no NUL is kept.
      for (DWORD i = 0; i < size; ++i) {
        if (data[i]) {
          cur += static_cast<char>(data[i]);
        } else if (!cur.empty()) {
          out.push_back(cur);
          cur.clear();
        }
      }
      if (!cur.empty()) out.push_back(cur);
    }
  }
  RegCloseKey(key);
  // A missing Export value (ERROR_FILE_NOT_FOUND) or a zero size gives an empty list; any other
  // error gives nullopt.
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return std::nullopt;
  return out;
}

// ----------------------------------------------------------------- control

namespace {
bool boardOk(const Model& m, int board) {
  return board >= 0 && board < MAX_ADAPTERS && m.adapters[board].present;
}
}  // namespace

std::string Driver::setLink(int board, bool up) {
  std::lock_guard lock(mu_);
  if (!boardOk(model_, board)) return "no such board";
  setLinkUp(model_, board, up, clock_.now());
  return {};
}

std::string Driver::setRls(int board, int state, int partner) {
  std::lock_guard lock(mu_);
  if (!boardOk(model_, board)) return "no such board";
  // Both values are range-checked before the narrowing casts.
  if (state < -32768 || state > 32767 || partner < -32768 || partner > 32767)
    return "state and partner are 16-bit numbers";
  model_.adapters[board].rls.state = static_cast<std::int16_t>(state);
  model_.adapters[board].rls.partner = static_cast<std::int16_t>(partner);
  return {};
}

std::string Driver::switchPair(int board) {
  std::lock_guard lock(mu_);
  if (!boardOk(model_, board)) return "no such board";
  std::uint16_t code = rlsSwitch(model_, board);
  // A nonzero code from rlsSwitch is reported as a refusal.
  return code ? "refused with " + std::to_string(code) : std::string();
}

std::string Driver::setAdminStatus(const std::string& name, int status) {
  std::lock_guard lock(mu_);
  if (status < 1 || status > 3) return "status is 1 (up), 2 (down) or 3 (testing)";
  for (const Interface& i : interfacesLocked()) {
    // The name may be the description or the index as decimal text; the first match wins.
    if (i.descr == name || std::to_string(i.index) == name) {
      adminStatus_[i.descr] = status;
      return {};
    }
  }
  return "no such interface";
}

void Driver::addFault(const Fault& f) {
  std::lock_guard lock(mu_);
  // Counts of zero or less are dropped here as well as in the control command.
  if (f.count > 0) faults_.push_back(f);
}

void Driver::clearFaults() {
  std::lock_guard lock(mu_);
  faults_.clear();
}

int Driver::armedFaults() const {
  std::lock_guard lock(mu_);
  int n = 0;
  // Sums the uses left across all armed faults.
  for (const Fault& f : faults_) n += f.count;
  return n;
}

void Driver::setAnswerDelay(double seconds) {
  // Stored atomically without mu_: 2.5 seconds becomes 2500000 microseconds.
  delayMicros_ = static_cast<long>(seconds * 1e6);
}

void Driver::reset() {
  delayMicros_ = 0;
  std::lock_guard lock(mu_);
  // The model is rebuilt from the scenario at the current time; sessions, faults and admin
  // overrides go with it.
  model_ = parseScenario(scenario_, clock_.now());
  sessions_.clear();
  faults_.clear();
  adminStatus_.clear();
  std::lock_guard journalLock(journalMu_);
  // Only the entries are dropped: seq_ and end_ carry on, so sequence numbers keep rising after a
  // reset.
  clearJournalLocked();
}

// ----------------------------------------------------------------- journal

namespace {
// Copies between a byte ring and a flat buffer, across the ring's end.
void ringWrite(std::uint8_t* ring, std::uint64_t at, const std::uint8_t* p, std::size_t n) {
  if (!n) return;
  // end_ and each slot's position grow without bound; the modulo maps them into the ring.
  const std::size_t off = static_cast<std::size_t>(at % kJournalData);
  const std::size_t first = std::min(n, kJournalData - off);
  std::memcpy(ring + off, p, first);
  // When the copy does not wrap, n - first is 0 and this copy does nothing.
  std::memcpy(ring, p + first, n - first);
}
void ringRead(const std::uint8_t* ring, std::uint64_t at, std::uint8_t* p, std::size_t n) {
  if (!n) return;
  const std::size_t off = static_cast<std::size_t>(at % kJournalData);
  const std::size_t first = std::min(n, kJournalData - off);
  std::memcpy(p, ring + off, first);
  std::memcpy(p + first, ring, n - first);
}
}  // namespace

void Driver::record(const char* device, DWORD code, const std::vector<std::uint8_t>& in,
                    const std::vector<std::uint8_t>& out, bool ok) {
  // At most kJournalBytes of each direction are kept, while the full sizes are recorded in the
  // slot.
  const auto inKept = static_cast<std::uint32_t>(std::min(in.size(), kJournalBytes));
  const auto outKept = static_cast<std::uint32_t>(std::min(out.size(), kJournalBytes));
  const double now = clock_.now();
  // The time is read before the lock, so waiting for the lock does not delay the timestamp.
  auto lock = lockBriefly(journalMu_);
  // Room for this one: the oldest entries go while there are too many or
  // while their bytes lie where this one's will.
  const std::uint64_t need = std::uint64_t{inKept} + outKept;
  // The oldest entry goes when all slots are used, or when the new bytes would reach its start.
  // With a 100-byte ring, oldest at 10, end_ at 105 and need 10: 110 < 115, so it is dropped.
  while (entries_ && (entries_ == kJournalMax || slots_[oldest_].at + kJournalData < end_ + need)) {
    oldest_ = (oldest_ + 1) % kJournalMax;
    --entries_;
  }
  // The new slot follows the newest entry.
  Slot& s = slots_[(oldest_ + entries_) % kJournalMax];
  // The pre-increment makes the first sequence number 1.
  s = Slot{++seq_, now, device, code, in.size(), out.size(), end_, inKept, outKept, ok};
  ringWrite(bytes_.get(), end_, in.data(), inKept);
  ringWrite(bytes_.get(), end_ + inKept, out.data(), outKept);
  end_ += need;
  ++entries_;
}

std::vector<JournalEntry> Driver::journal() const {
  std::lock_guard lock(journalMu_);
  std::vector<JournalEntry> v;
  v.reserve(entries_);
  // Entries are copied oldest first, each with its bytes read back from the ring.
  for (std::size_t i = 0; i < entries_; ++i) {
    const Slot& s = slots_[(oldest_ + i) % kJournalMax];
    JournalEntry e{s.seq, s.time, s.device, s.code, {}, {}, s.inSize, s.outSize, s.ok};
    e.in.resize(s.inKept);
    e.out.resize(s.outKept);
    ringRead(bytes_.get(), s.at, e.in.data(), s.inKept);
    ringRead(bytes_.get(), s.at + s.inKept, e.out.data(), s.outKept);
    v.push_back(std::move(e));
  }
  return v;
}

void Driver::clearJournal() {
  std::lock_guard lock(journalMu_);
  clearJournalLocked();
}

void Driver::clearJournalLocked() {
  // The ring bytes are left in place; with no entries they are never read.
  oldest_ = 0;
  entries_ = 0;
}

}  // namespace sim
