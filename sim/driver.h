// The simulated adapter driver: answers one request record in place, for
// any number of callers at once (one lock over the model, one over the
// journal), and offers the control operations of tests and demos: links,
// redundant-link states, interface administrative status, injected faults,
// the journal, reset.
// Divisions: requests; TCP/IP interface table; control; journal.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include "platform/win32/types.h"
#include "sim/clock.h"
#include "sim/kinds.h"
#include "sim/model.h"

namespace sim {

// Makes the next `count` requests of a kind fail: the call itself, or with
// `status` in resp_status. type -1 matches every type of the primitive.
struct Fault {
  std::uint16_t prim = 0;
  int type = -1;
  int count = 1;
  bool failCall = true;
  std::uint16_t status = 0;
};

// One request as it came and went. Only the first kJournalBytes of each
// side are kept (the per-VCI arrays are 16 KB a record); the sizes are whole.
constexpr std::size_t kJournalBytes = 4096;
// The kept bytes of all entries together; the oldest entries give way
// when the newest do not fit.
constexpr std::size_t kJournalData = 32u << 20;
struct JournalEntry {
  std::uint64_t seq = 0;
  double time = 0;
  std::string device;  // "kr7140" or "Tcp"
  DWORD code = 0;
  std::vector<std::uint8_t> in, out;
  std::size_t inSize = 0, outSize = 0;
  bool ok = false;
};

// One row of the TCP/IP interface table as the driver's interfaces give it.
struct Interface {
  std::uint32_t index = 0;
  std::string descr;
  std::uint32_t type = 0, mtu = 0, speed = 0, admin = 1, oper = 1;
  Mac mac{};
};

class Driver {
 public:
  // The TCP/IP stack's bound exports ("\Device\Tcpip\Kr7140sisonetline0"
  // ...): a link's pseudo-adapter has an interface once its export is bound.
  // By default the registry's TCP/IP linkage answers.
  using Bindings = std::function<std::vector<std::string>()>;

  // Throws ScenarioError for a bad scenario.
  Driver(const Clock& clock, std::string scenarioJson, Bindings bindings = {});

  // ---- requests: the device handlers of dev/kr7140 and dev/Tcp. `client`
  // is the open handle a request came on (one, in process); clientGone ends
  // what the driver keeps for it (its table reads in progress).
  bool request(DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
               std::vector<std::uint8_t>& out, ClientId client = 0);
  void clientGone(ClientId client);
  // The driver requests answered (or failed) since the start.
  std::uint64_t requestsServed() const { return served_.load(std::memory_order_relaxed); }
  bool tcpRequest(DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                  std::vector<std::uint8_t>& out);

  // ---- TCP/IP interface table, in instance order (the loopback last)
  std::vector<Interface> interfaces();

  // ---- control; each answers an empty string or why it refused
  std::string setLink(int board, bool up);
  std::string setRls(int board, int state, int partner);
  std::string switchPair(int board);
  std::string setAdminStatus(const std::string& interfaceName, int status);
  void addFault(const Fault& f);
  void clearFaults();
  // Requests the faults armed so far would still fail: what no request has
  // taken yet.
  int armedFaults() const;
  // Each answer of dev/kr7140 goes that much later (0: at once), as a busy
  // driver's would; reset ends it.
  void setAnswerDelay(double seconds);
  void reset();  // back to the scenario as loaded; journal, faults and delay cleared

  // ---- journal of every record in and out (the most recent kJournalMax,
  // fewer when their kept bytes pass kJournalData)
  static constexpr std::size_t kJournalMax = 10000;
  std::vector<JournalEntry> journal() const;
  void clearJournal();

  // Direct access for tests and the status command, under the lock.
  template <class F>
  auto withModel(F f) {
    std::lock_guard lock(mu_);
    return f(model_);
  }
  double now() const { return clock_.now(); }

 private:
  bool answer(std::vector<std::uint8_t>& rec, std::size_t outSize, ClientId client);
  bool takeFault(std::uint16_t prim, std::uint16_t type, Fault& hit);
  std::vector<Interface> interfacesLocked();
  void record(const char* device, DWORD code, const std::vector<std::uint8_t>& in,
              const std::vector<std::uint8_t>& out, bool ok);
  void clearJournalLocked();

  const Clock& clock_;
  std::string scenario_;
  Bindings bindings_;
  mutable std::mutex mu_;
  Model model_;
  std::map<SessionKey, TableSession> sessions_;
  std::atomic<std::uint64_t> served_{0};
  std::vector<Fault> faults_;
  std::atomic<long> delayMicros_{0};
  std::map<std::string, int> adminStatus_;  // interface description -> 1 up, 2 down
  // The journal is two rings made once, so that recording a request
  // allocates nothing: the entries, and the bytes they keep, laid end to end.
  struct Slot {
    std::uint64_t seq = 0;
    double time = 0;
    const char* device = "";
    DWORD code = 0;
    std::size_t inSize = 0, outSize = 0;
    std::uint64_t at = 0;  // where its kept bytes start, counted since the ring began
    std::uint32_t inKept = 0, outKept = 0;
    bool ok = false;
  };
  mutable std::mutex journalMu_;  // taken after mu_ when both are held
  std::vector<Slot> slots_;
  std::size_t oldest_ = 0, entries_ = 0;
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::uint64_t end_ = 0;  // where the next entry's bytes go
  std::uint64_t seq_ = 0;
};

// TCP/IP's Linkage\Export list in the registry; empty when it has none.
std::vector<std::string> registryBindings();
// The same, none when the registry cannot be read (a machine without the
// key or value has no bindings).
std::optional<std::vector<std::string>> readRegistryBindings();

}  // namespace sim
