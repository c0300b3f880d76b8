// The control commands: a table of command names with their argument
// counts and actions over the driver's control operations.
#include "sim/control.h"
#include <algorithm>
#include <cstdio>
#include <sstream>

namespace sim {
namespace {

using Words = std::vector<std::string>;

// Thrown by the parsers and by the actions, and caught in runCommand, which adds the command's
// usage to the reply.
struct BadArgs {
  std::string why;
};

// Decimal ("010" is ten, not eight) or 0x-hexadecimal, an optional minus
// before either; nothing else, so "2x" or " 5" is no number.
long number(const std::string& s) {
  // Examples: "-0x10" is -16; "010" is 10. "0x" alone is not hex because it is too short, and its
  // 'x' then fails the decimal check. "-" leaves an empty body, which is refused.
  const bool negative = !s.empty() && s[0] == '-';
  const std::string digits = s.substr(negative ? 1 : 0);
  const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  const std::string body = hex ? digits.substr(2) : digits;
  const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  if (!body.empty() && body.find_first_not_of(allowed) == std::string::npos) {
    try {
      // stol can still throw out_of_range for a valid-looking body that exceeds long; the catch
      // turns that into BadArgs.
      const long v = std::stol(body, nullptr, hex ? 16 : 10);
      return negative ? -v : v;
    } catch (const std::exception&) {  // out of range
    }
  }
  throw BadArgs{"not a number: " + s};
}

// Seconds: decimal digits with an optional fraction ("2.5").
double seconds(const std::string& s) {
  const std::size_t point = s.find('.');
  const std::string whole = s.substr(0, point), fraction = point == std::string::npos ? "" : s.substr(point + 1);
  // "2.5" and ".5" pass. "2.", ".", "-1" and "1e3" are refused, so stod below only ever sees plain
  // digits with an optional fraction.
  const bool digitsOnly = (whole + fraction).find_first_not_of("0123456789") == std::string::npos;
  if (!digitsOnly || (whole.empty() && fraction.empty()) || (point != std::string::npos && fraction.empty()))
    throw BadArgs{"not a number of seconds: " + s};
  return std::stod(s);
}

// An empty refusal from a driver operation means success.
std::string done(const std::string& refusal) { return refusal.empty() ? "ok" : "error: " + refusal; }

// Accepts the names or their numbers 1 to 3.
int upDown(const std::string& s) {
  if (s == "up" || s == "1") return 1;
  if (s == "down" || s == "2") return 2;
  if (s == "testing" || s == "3") return 3;
  throw BadArgs{"expected up, down or testing: " + s};
}

std::string status(Driver& d) {
  // The time is read once, so every state in one report is judged at the same instant.
  double now = d.now();
  return d.withModel([&](Model& m) {
    std::ostringstream out;
    out << "ok\n";
    for (int n = 0; n < MAX_ADAPTERS; ++n) {
      const Adapter& a = m.adapters[n];
      if (!a.present) continue;
      // The text is six two-digit hex pairs and five colons, 17 characters, plus the NUL.
      char mac[18];
      std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", a.mac[0], a.mac[1],
                    a.mac[2], a.mac[3], a.mac[4], a.mac[5]);
      out << "board " << n << " mac " << mac << " link " << (a.linkUp ? "up" : "down") << " "
          << (a.rls.boardType ? "primary" : "backup") << " state " << a.rls.state << " partner "
          << a.rls.partner << " vpi " << a.vpi << "\n";
      for (int u = 0; u < MAX_CLIENTS; ++u) {
        const Lec& l = a.lec[u];
        // A client is listed when it is declared or enabled, even if it is not both.
        if (l.declared || l.enabled)
          out << "  lec " << u << " state " << lecState(a, l, now) << " pvcs " << l.pvcs.size()
              << " le-arp " << l.leArp.size() << " mtu " << lecFrameBytes(l.mtu) << "\n";
      }
      for (int u = 0; u < MAX_CLIENTS; ++u)
        if (a.les[u].enabled) out << "  les " << u << " state " << lesState(a, a.les[u], now) << "\n";
      if (a.lecs.enabled) out << "  lecs state " << lecsState(a, a.lecs, now) << "\n";
      if (a.ip.enabled)
        out << "  ip state " << ipState(a, a.ip, now) << " pvcs " << a.ip.pvcs.size() << "\n";
    }
    out << "requests " << d.requestsServed() << "\n";
    return out.str();
  });
}

struct Command {
  const char* name;
  std::size_t minArgs, maxArgs;
  const char* usage;
  // run gets the whole word list, so w[0] is the command name and arguments start at w[1]. minArgs
  // and maxArgs count only the words after the name.
  std::string (*run)(Driver&, const ControlHooks&, const Words&);
};

const Command COMMANDS[] = {
    {"link", 2, 2, "link BOARD up|down",
     [](Driver& d, const ControlHooks&, const Words& w) {
       // Only up (1) raises the link; "testing" parses but takes it down.
       return done(d.setLink(static_cast<int>(number(w[1])), upDown(w[2]) == 1));
     }},
    {"rls", 2, 3, "rls BOARD STATE [PARTNER]",
     [](Driver& d, const ControlHooks&, const Words& w) {
       int board = static_cast<int>(number(w[1]));
       // Without a PARTNER, the board's current partner is kept, read under the model. A board out
       // of range gives -1, and setRls then refuses that board anyway.
       int partner = w.size() > 3 ? static_cast<int>(number(w[3]))
                                  : d.withModel([&](Model& m) {
                                      return board >= 0 && board < MAX_ADAPTERS
                                                 ? int{m.adapters[board].rls.partner}
                                                 : -1;
                                    });
       return done(d.setRls(board, static_cast<int>(number(w[2])), partner));
     }},
    {"switch", 1, 1, "switch BOARD",
     [](Driver& d, const ControlHooks&, const Words& w) {
       return done(d.switchPair(static_cast<int>(number(w[1]))));
     }},
    {"admin", 2, 2, "admin INTERFACE up|down|testing",
     [](Driver& d, const ControlHooks&, const Words& w) {
       return done(d.setAdminStatus(w[1], upDown(w[2])));
     }},
    {"fail", 4, 5, "fail PRIM TYPE|* COUNT call | fail PRIM TYPE|* COUNT status CODE",
     [](Driver& d, const ControlHooks&, const Words& w) {
       Fault f;
       f.prim = static_cast<std::uint16_t>(number(w[1]));
       // "*" becomes type -1, which takeFault matches against any type.
       f.type = w[2] == "*" ? -1 : static_cast<int>(number(w[2]));
       f.count = static_cast<int>(number(w[3]));
       // With four arguments, w[4] must be "call"; with five, it must be "status" followed by a
       // code.
       if (w[4] == "call" && w.size() == 5) {
         f.failCall = true;
       } else if (w[4] == "status" && w.size() == 6) {
         f.failCall = false;
         f.status = static_cast<std::uint16_t>(number(w[5]));
       } else {
         throw BadArgs{"expected call, or status CODE"};
       }
       if (f.count <= 0) throw BadArgs{"COUNT must be positive"};
       d.addFault(f);
       return std::string("ok");
     }},
    {"faults", 1, 1, "faults clear",
     [](Driver& d, const ControlHooks&, const Words& w) {
       if (w[1] != "clear") throw BadArgs{"expected clear"};
       d.clearFaults();
       return std::string("ok");
     }},
    {"delay", 1, 1, "delay SECONDS",
     [](Driver& d, const ControlHooks&, const Words& w) {
       const double s = seconds(w[1]);
       // seconds() has already refused negatives, so the allowed delay is 0 to 60.
       if (s > 60) throw BadArgs{"at most 60 seconds"};
       d.setAnswerDelay(s);
       return std::string("ok");
     }},
    {"refuse-open", 1, 1, "refuse-open on|off",
     [](Driver&, const ControlHooks& h, const Words& w) {
       if (w[1] != "on" && w[1] != "off") throw BadArgs{"expected on or off"};
       // The hook is empty when no device is being served.
       if (!h.refuseOpen) return std::string("error: not serving a device");
       h.refuseOpen(w[1] == "on");
       return std::string("ok");
     }},
    {"journal", 0, 2, "journal [clear | from SEQ]",
     [](Driver& d, const ControlHooks&, const Words& w) {
       // Two words means one argument (clear), and three means "from SEQ". With no argument, the
       // whole journal is returned from seq 0.
       if (w.size() == 2) {
         if (w[1] != "clear") throw BadArgs{"expected clear"};
         d.clearJournal();
         return std::string("ok");
       }
       std::uint64_t from = 0;
       if (w.size() == 3) {
         if (w[1] != "from") throw BadArgs{"expected from SEQ"};
         from = static_cast<std::uint64_t>(number(w[2]));
       }
       // The limit leaves room for the "ok\n" prefix, so the reply stays within kReplyMax.
       return "ok\n" + journalText(d.journal(), from, kReplyMax - 3);
     }},
    {"reset", 0, 0, "reset",
     [](Driver& d, const ControlHooks&, const Words&) {
       d.reset();
       return std::string("ok");
     }},
    {"status", 0, 0, "status", [](Driver& d, const ControlHooks&, const Words&) { return status(d); }},
    {"interfaces", 0, 0, "interfaces",
     [](Driver& d, const ControlHooks&, const Words&) {
       std::ostringstream out;
       out << "ok\n";
       for (const Interface& i : d.interfaces())
         out << i.index << " " << i.descr << " admin " << i.admin << " oper " << i.oper << "\n";
       return out.str();
     }},
    {"advance", 1, 1, "advance SECONDS",
     [](Driver&, const ControlHooks& h, const Words& w) {
       if (!h.stepped) return std::string("error: the clock is real (start with --stepped-clock)");
       // seconds() would refuse "-1" too; this check gives the clearer message.
       if (!w[1].empty() && w[1][0] == '-') throw BadArgs{"time only moves forward"};
       // Beyond this the clock's seconds keep no microseconds, and soon
       // not even whole seconds: time would stand still, unsaid.
       constexpr double kLatest = 1e9;
       const double step = seconds(w[1]);
       // The step is compared with the room left instead of being added to now. At 999999999.5, a
       // step of 1 is refused.
       if (step > kLatest - h.stepped->now()) throw BadArgs{"the clock goes no further than 1000000000 seconds"};
       h.stepped->advance(step);
       return std::string("ok");
     }},
};

}  // namespace

std::string commandUsages() {
  std::string text;
  for (const Command& c : COMMANDS) text += std::string("  ") + c.usage + "\n";
  return text;
}

// The first entry whose name matches exactly is used. Other exceptions from an action are not
// caught here.
std::string runCommand(Driver& d, const ControlHooks& hooks, const Words& words) {
  if (words.empty()) return "error: no command";
  for (const Command& c : COMMANDS) {
    if (words[0] != c.name) continue;
    std::size_t args = words.size() - 1;
    // A wrong argument count replies with the usage and never reaches the action.
    if (args < c.minArgs || args > c.maxArgs) return std::string("error: usage: ") + c.usage;
    try {
      return c.run(d, hooks, words);
    } catch (const BadArgs& e) {
      return "error: " + e.why + " (usage: " + c.usage + ")";
    }
  }
  std::string names;
  for (const Command& c : COMMANDS) names += std::string(" ") + c.name;
  // An unknown command replies with every command name.
  return "error: unknown command " + words[0] + "; commands:" + names;
}

std::string journalText(const std::vector<JournalEntry>& entries, std::uint64_t from,
                        std::size_t limit) {
  std::string out;
  for (const JournalEntry& e : entries) {
    // Entries are in sequence order; those before from are skipped.
    if (e.seq < from) continue;
    std::string line;
    auto hex = [&](const std::vector<std::uint8_t>& bytes, std::size_t whole) {
      static const char* digits = "0123456789abcdef";
      for (std::uint8_t b : bytes) {
        line += digits[b >> 4];
        line += digits[b & 15];
      }
      // When fewer bytes were kept than sent, "...+N" gives the count left out.
      if (bytes.size() < whole) line += "...+" + std::to_string(whole - bytes.size());
    };
    char buf[96];
    std::snprintf(buf, sizeof buf, "%llu %.3f %s %s code=0x%x in=",
                  static_cast<unsigned long long>(e.seq), e.time, e.device.c_str(),
                  e.ok ? "ok" : "FAIL", static_cast<unsigned>(e.code));
    line += buf;
    hex(e.in, e.inSize);
    line += " out=";
    hex(e.out, e.outSize);
    line += '\n';
    // 32 characters are held back for the "more <seq>" line (5 + up to 20 digits + newline). With
    // limit 100, out at 70 and a 10-character line, 112 > 100, so the text ends and names this
    // entry as the next.
    if (out.size() + line.size() + 32 > limit) {
      out += "more " + std::to_string(e.seq) + "\n";
      break;
    }
    out += line;
  }
  return out;
}

}  // namespace sim
