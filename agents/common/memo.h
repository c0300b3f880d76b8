// The read memo of the SNMP requests: while snmp-service serves one request
// (one AgentX transaction: all its bindings and GETBULK repetitions), the
// same driver read asked again on the query thread is answered from the
// first reply, so one request sees one driver state and pays for each read
// once. The answers also serve the requests that begin within a second of
// the first of them (a manager walking value by value), so a value is never
// more than a second older than the request that shows it. Any request that
// may change the driver, and any SET, forgets them at once.
#pragma once
#include <chrono>
#include <cstdint>
#include "platform/snmp/snmp.h"

namespace memo {

// The service says which request the next queries belong to, for each of
// its PDUs; another number than the last forgets every answer once the
// oldest is kLifetimeMs old. A request the service has neither named nor
// read for in kLifetimeMs (it went quiet: snmpd may have restarted and
// numbered anew) answers nothing from the memo; a slow driver's reads keep
// it going.
void beginRequest(DWORD request);
constexpr int kLifetimeMs = 1000;

// The clock the memo's bounds are measured on: the steady clock, or a
// test's own (null restores the steady clock).
using Now = std::chrono::steady_clock::time_point (*)();
void setClock(Now now);

// Marks this thread as answering the service's query while it lives; only
// such reads are memoised (the agents' timers read the driver live).
class QueryScope {
 public:
  QueryScope();
  ~QueryScope();
  QueryScope(const QueryScope&) = delete;
  QueryScope& operator=(const QueryScope&) = delete;
};

// Forgets every answer (a SET, a driver-changing request).
void forget();

// Forgets the answers and the request named, as at the process's start:
// the next reads are live until the service names a request.
void reset();

// While the memo serves this thread's reads: a number that stays the same
// as long as its answers do (nothing forgotten, none too old), so a module
// may keep what it derived from them for as long. 0 when reads are live.
std::uint64_t scope();

// For a module that keeps what it derived from reads past one scope: the
// memo's clock, when the request being served began (was first named), and
// how many times the answers have been forgotten (a SET, a driver-changing
// request, a reset) so far. What was read at t may serve a request begun
// before t + kLifetimeMs while nothing has been forgotten since.
std::chrono::steady_clock::time_point now();
std::chrono::steady_clock::time_point requestBegan();
std::uint64_t forgets();
// When the driver was asked for the answer of this thread's last
// sendRecord: the memo's answers keep the time of their own read.
std::chrono::steady_clock::time_point lastRead();

// Sends a filled driver record (header and input) for link on a handle of
// its own, or answers it from the memo: 0, or -1 when the device cannot be
// opened or the request fails (a failure, a refusal in the answer included,
// is never memoised).
int sendRecord(void* record, int link);

}  // namespace memo
