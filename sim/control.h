// Control commands for tests and demos (sim/README.md lists them): one
// command as words in, one reply text out, "ok" first on success and
// "error: " first otherwise.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "sim/clock.h"
#include "sim/driver.h"

namespace sim {

struct ControlHooks {
  SteppedClock* stepped = nullptr;           // only with --stepped-clock
  std::function<void(bool)> refuseOpen;      // stop or restart serving dev/kr7140
};

std::string runCommand(Driver& d, const ControlHooks& hooks, const std::vector<std::string>& words);
// Every command's usage, one indented line each.
std::string commandUsages();

// The journal as text: one line per record, "seq time device ok|FAIL
// code=0x... in=<hex> out=<hex>", a dump cut short ending "...+<bytes left>". Entries
// from seq `from` on, as many as fit in `limit` characters; when some are
// left over the text ends with "more <seq>" naming the next.
std::string journalText(const std::vector<JournalEntry>& entries, std::uint64_t from = 0,
                        std::size_t limit = static_cast<std::size_t>(-1));

// Replies longer than this are cut (the device call's transfer limit).
constexpr std::size_t kReplyMax = 65000;

}  // namespace sim
