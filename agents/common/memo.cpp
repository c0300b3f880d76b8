// The read memo of the SNMP requests: answers kept by the request's record
// (header and input bytes), for the driver's information families only.
#include "agents/common/memo.h"
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include "dai/dai_api.h"

namespace memo {
namespace {
using Clock = std::chrono::steady_clock;

// The families that only read the driver; anything else may change it.
constexpr std::uint16_t kReadFamilies[] = {
    DAI_PRIM_VC_INFO,  DAI_PRIM_LEC_INFO, DAI_PRIM_LES_INFO, DAI_PRIM_LECS_INFO, DAI_PRIM_LEC_MIB,
    DAI_PRIM_SIG_INFO, DAI_PRIM_IP_INFO,  DAI_PRIM_AAL_INFO, DAI_PRIM_MPC_INFO,
};
// A request's answers beyond this are not kept (a bound, not a cache size).
constexpr std::size_t kMaxBytes = 8u << 20;

bool isRead(std::uint16_t primitive) {
  for (std::uint16_t p : kReadFamilies)
    if (p == primitive) return true;
  return false;
}

struct Memo {
  std::mutex lock;
  bool open = false;  // a request is named
  DWORD request = 0;
  Clock::time_point named;  // when the service last named the request
  Clock::time_point since;  // when the answers began to be kept: none is older
  Clock::time_point began;  // when the request named was first named
  std::uint64_t forgets = 0;  // forget() and reset() calls
  struct Answer {
    std::vector<std::uint8_t> bytes;
    Clock::time_point read;  // when the driver was asked
  };
  std::unordered_map<std::string, Answer> answers;
  std::size_t bytes = 0;
  std::uint64_t generation = 0;  // counts clears, so a read that raced one is not kept

  void clear(Clock::time_point now) {
    answers.clear();
    bytes = 0;
    ++generation;
    since = now;
  }
};
std::atomic<Now> clockNow{nullptr};
constexpr auto kLifetime = std::chrono::milliseconds(kLifetimeMs);
Memo& state() {
  static Memo m;
  return m;
}
thread_local int queryDepth = 0;
thread_local Clock::time_point lastReadAt;

// What makes two reads the same: the record's input (header included) and
// the size of its reply.
std::string keyOf(const std::uint8_t* record, std::size_t size, std::size_t input) {
  std::string key(reinterpret_cast<const char*>(record), std::min(size, input));
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  return key;
}

int sendLive(void* record, int link) {
  HANDLE device = INVALID_HANDLE_VALUE;
  if (dai_open(link, 0, &device) != 0) return -1;
  int rc = dai_req(device, record, nullptr);
  dai_close(link, device);
  return rc == 0 ? 0 : -1;
}
}  // namespace

void setClock(Now f) { clockNow = f; }

Clock::time_point now() {
  Now f = clockNow.load();
  return f ? f() : Clock::now();
}

Clock::time_point requestBegan() {
  Memo& m = state();
  std::lock_guard guard(m.lock);
  return m.began;
}

Clock::time_point lastRead() { return lastReadAt; }

std::uint64_t forgets() {
  Memo& m = state();
  std::lock_guard guard(m.lock);
  return m.forgets;
}

void beginRequest(DWORD request) {
  Memo& m = state();
  std::lock_guard guard(m.lock);
  const Clock::time_point t = now();
  const bool quiet = !m.open || t - m.named >= kLifetime;
  m.named = t;
  if (m.open && m.request == request) return;
  // A new request takes the answers over while none is a second old; a
  // request goes on with them however long it takes.
  if (quiet || t - m.since >= kLifetime) m.clear(t);
  m.open = true;
  m.request = request;
  m.began = t;
}

QueryScope::QueryScope() { ++queryDepth; }
QueryScope::~QueryScope() { --queryDepth; }

void forget() {
  Memo& m = state();
  std::lock_guard guard(m.lock);
  m.clear(now());
  ++m.forgets;
}

void reset() {
  Memo& m = state();
  std::lock_guard guard(m.lock);
  m.clear(now());
  ++m.forgets;
  m.open = false;
  m.request = 0;
}

std::uint64_t scope() {
  if (queryDepth == 0) return 0;
  Memo& m = state();
  std::lock_guard guard(m.lock);
  if (!m.open || now() - m.named >= kLifetime) return 0;
  return m.generation + 1;
}

int sendRecord(void* record, int link) {
  auto* bytes = static_cast<std::uint8_t*>(record);
  req_param_t hdr;
  std::memcpy(&hdr, bytes, sizeof hdr);
  if (!isRead(hdr.primitive)) {
    forget();
    lastReadAt = now();
    int rc = sendLive(record, link);
    forget();  // what was read while it ran may be of the old state
    return rc;
  }
  Memo& m = state();
  const std::size_t size = hdr.size;
  const std::size_t input = std::max<std::size_t>(hdr.sizeInOut, sizeof hdr);
  std::string key;
  std::uint64_t generation = 0;
  if (queryDepth > 0) {
    std::lock_guard guard(m.lock);
    generation = m.generation;
    if (m.open && now() - m.named < kLifetime) {
      m.named = now();  // read for: the request has not gone quiet
      key = keyOf(bytes, size, input);
      auto it = m.answers.find(key);
      if (it != m.answers.end()) {
        std::memcpy(bytes, it->second.bytes.data(), it->second.bytes.size());
        lastReadAt = it->second.read;
        return 0;
      }
    }
  }
  const Clock::time_point asked = lastReadAt = now();
  int rc = sendLive(record, link);
  if (rc != 0 || key.empty()) return rc;
  // A refusal in the answer is a failure too: the next read asks again.
  std::memcpy(&hdr, bytes, sizeof hdr);
  if (hdr.resp_status != DAI_SUCCESS) return rc;
  std::lock_guard guard(m.lock);
  if (m.open && m.generation == generation && m.bytes + size <= kMaxBytes) {
    m.answers.emplace(std::move(key), Memo::Answer{{bytes, bytes + size}, asked});
    m.bytes += size;
  }
  return rc;
}

}  // namespace memo
