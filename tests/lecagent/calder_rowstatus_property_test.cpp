// Generated LE-ARP SETs against a model of RowStatus: sequences of SET
// requests (1 to 10 bindings in any order, every row status and some out
// of range, addresses of every length, entry types, read-only columns;
// entries the driver has, pending rows, new rows, a client that does not
// run and a LEC index past the last), with the driver refusing or losing
// its next change, sent through snmpd to the agent. Each answer (status
// and failed binding), the driver's changes the journal shows and the
// entries the agent then serves must be what the model says.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/property_testing.h"
#include "tests/snmp/snmp_fixture.h"

namespace {
using snmp_test::SnmpMachine;
const std::string kView = ".1.3.6.1.4.1.353.5.3.1";
const std::string kLeArp = kView + ".1.9.1.";

// The rows the requests name: (LEC index, MAC). Row 0 is the driver's own
// entry of the first client; LEC 5 does not run, so the driver refuses to
// make its entries; LEC 200 is past the last index.
struct RowName {
  int lec;
  std::string mac;  // as index sub-identifiers
};
const RowName kRows[] = {
    {0, "0.160.62.32.0.5"}, {0, "2.0.0.0.0.48"}, {0, "2.0.0.0.0.49"},
    {1, "2.0.0.0.0.48"},    {5, "2.0.0.0.0.48"}, {200, "2.0.0.0.0.48"},
};
constexpr int kRowCount = static_cast<int>(std::size(kRows));
constexpr int kNotRunning = 5;
constexpr int kPastTheLast = 128;  // LEC indexes from here name no client

std::string oidOf(int row, int column) {
  return kLeArp + std::to_string(column) + "." + std::to_string(kRows[row].lec) + "." + kRows[row].mac;
}

// Statuses as the agent answers them.
enum Status { kNoError = 0, kNoSuchName = 2, kBadValue = 3, kGenErr = 5, kInconsistent = 12 };

// What a v2c manager reads of each status (snmpset's "Reason:").
std::string reasonOf(int status) {
  switch (status) {
    case kNoSuchName:
      return "notWritable";
    case kBadValue:
      return "wrongValue";
    case kGenErr:
      return "(genError)";
    case kInconsistent:
      return "inconsistentValue";
    default:
      return "status " + std::to_string(status);
  }
}

struct Binding {
  int row = 0;
  int column = 5;  // 2 address, 3 read-only, 4 entry type, 5 row status
  int number = 0;
  std::string hex;  // column 2
};

enum class Fault { none, refused, lost };  // of the driver's next change

struct Model {
  struct Entry {
    std::string atm;  // hex, upper case
    int type;         // what column 4 reads
  };
  struct Pending {
    std::optional<std::string> atm;
  };
  std::map<int, Entry> driver;
  std::map<int, Pending> pending;
};

struct Outcome {
  int status = kNoError;
  std::size_t index = 0;  // of the binding refused
  int changes = 0;        // LE-ARP changes sent to the driver
  Model after;
};

// What RowStatus and the entries' mapping make of one request.
Outcome predict(const Model& before, const std::vector<Binding>& bindings, Fault fault) {
  Outcome out;
  out.after = before;
  Model& m = out.after;
  bool faultLeft = fault != Fault::none;
  struct Write {
    std::optional<std::string> atm;
    std::optional<int> type;
    int status = 0;
  };
  std::map<int, Write> staged;
  auto refuse = [&](int status, std::size_t i) {
    out.status = status;
    out.index = i;
    return out;
  };
  // A change sent to the driver: whether it did it.
  auto send = [&](int lec) {
    ++out.changes;
    if (faultLeft) {
      faultLeft = false;
      return false;
    }
    return lec != kNotRunning;
  };
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    const Binding& b = bindings[i];
    const int lec = kRows[b.row].lec;
    if (b.column == 3 || lec >= kPastTheLast) return refuse(kNoSuchName, i);
    Write& w = staged[b.row];
    if (b.column == 2) {
      if (b.hex.size() != 40) return refuse(kNoSuchName, i);
      w.atm = b.hex;
    } else if (b.column == 4) {
      if (b.number < 1 || b.number > 5) return refuse(kBadValue, i);
      w.type = b.number;
    } else {
      if (b.number < 1 || b.number > 6) return refuse(kBadValue, i);
      w.status = b.number;
    }
    const bool later = std::any_of(bindings.begin() + static_cast<long>(i) + 1, bindings.end(),
                                   [&](const Binding& o) { return o.row == b.row; });
    if (later) continue;
    const Write whole = w;
    staged.erase(b.row);
    auto d = m.driver.find(b.row);
    auto p = m.pending.find(b.row);
    if (d != m.driver.end()) {
      if (whole.atm && *whole.atm != d->second.atm) return refuse(kInconsistent, i);
      if (whole.type && *whole.type != d->second.type) return refuse(kInconsistent, i);
      if (whole.status == 0 || whole.status == 1) continue;
      if (whole.status != 6) return refuse(kInconsistent, i);
      if (!send(lec)) return refuse(kGenErr, i);
      m.driver.erase(d);
      m.pending.erase(b.row);
      continue;
    }
    if (whole.type && *whole.type != 3) return refuse(kInconsistent, i);
    if (whole.status == 6) {
      if (p == m.pending.end()) return refuse(kNoSuchName, i);
      m.pending.erase(p);
      continue;
    }
    if (whole.status == 1 || whole.status == 4) {
      std::optional<std::string> atm = whole.atm;
      if (!atm && p != m.pending.end()) atm = p->second.atm;
      if (!atm) return refuse(kInconsistent, i);
      if (!send(lec)) return refuse(kGenErr, i);
      m.driver[b.row] = {*atm, 3};
      m.pending.erase(b.row);
      continue;
    }
    Model::Pending& row = m.pending[b.row];
    if (whole.atm) row.atm = whole.atm;
  }
  return out;
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// The machine the whole property runs on; each case starts the driver and
// the agent afresh.
struct Sut {
  SnmpMachine* machine;

  // The hex of each in-range row's address as the agent serves it, or
  // "none" for no such instance.
  std::map<int, std::string> served() {
    std::vector<std::string> oids;
    for (int r = 0; r < kRowCount; ++r)
      if (kRows[r].lec < kPastTheLast) oids.push_back(oidOf(r, 2));
    std::vector<std::string> args = {"-Ox"};
    args.insert(args.end(), oids.begin(), oids.end());
    const std::string text = machine->run("snmpget", args).output;
    std::map<int, std::string> out;
    for (int r = 0; r < kRowCount; ++r) {
      if (kRows[r].lec >= kPastTheLast) continue;
      const std::string head = oidOf(r, 2) + " = ";
      const std::size_t at = text.find(head);
      if (at == std::string::npos) {
        out[r] = "unanswered: " + text;
        continue;
      }
      std::size_t end = text.find("\n.", at);
      std::string value = text.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at - head.size());
      if (value.find("No Such Instance") != std::string::npos) {
        out[r] = "none";
        continue;
      }
      std::string hex;
      for (char c : value.substr(value.find(':') + 1))
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
      out[r] = upper(hex);
    }
    return out;
  }

  std::size_t changesSent() {
    std::istringstream journal(machine->control("journal").output);
    std::size_t n = 0;
    for (std::string line; std::getline(journal, line);) n += line.find("in=18000100") != std::string::npos;
    return n;
  }
};

std::map<int, std::string> expectedServed(const Model& m) {
  std::map<int, std::string> out;
  for (int r = 0; r < kRowCount; ++r) {
    if (kRows[r].lec >= kPastTheLast) continue;
    auto d = m.driver.find(r);
    out[r] = d == m.driver.end() ? "none" : d->second.atm;
  }
  return out;
}

std::string describe(const std::vector<Binding>& bindings, Fault fault) {
  std::ostringstream os;
  os << "SET";
  if (fault != Fault::none) os << (fault == Fault::refused ? " (driver refuses)" : " (driver loses)");
  for (const Binding& b : bindings) {
    os << " [row " << b.row << " col " << b.column << " = ";
    if (b.column == 2)
      os << b.hex.size() / 2 << " bytes " << b.hex;
    else
      os << b.number;
    os << "]";
  }
  return os.str();
}

rc::Gen<Binding> genBinding() {
  return rc::gen::exec([] {
    Binding b;
    b.row = *rc::gen::inRange(0, kRowCount);
    b.column = *rc::gen::weightedElement<int>({{4, 2}, {1, 3}, {3, 4}, {8, 5}});
    if (b.column == 2) {
      const int length = *rc::gen::weightedOneOf<int>({{4, rc::gen::just(20)}, {1, rc::gen::inRange(1, 22)}});
      // Few distinct addresses, so that "the same address again" comes up.
      const int flavour = *rc::gen::inRange(0, 3);
      char two[3];
      for (int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02X", i == 0 ? 0x47 : (i == length - 1 ? flavour : 0));
        b.hex += two;
      }
    } else if (b.column == 5) {
      b.number = *rc::gen::weightedOneOf<int>({{8, rc::gen::inRange(1, 7)}, {1, rc::gen::element(0, 7)}});
    } else {
      b.number = *rc::gen::inRange(0, 7);
    }
    return b;
  });
}

struct SetRequest : rc::state::Command<Model, Sut> {
  std::vector<Binding> bindings;
  Fault fault = Fault::none;

  SetRequest() {
    auto drawn = *rc::gen::resize(10, rc::gen::nonEmpty(rc::gen::container<std::vector<Binding>>(genBinding())));
    if (drawn.size() > 10) drawn.resize(10);
    // snmpd takes one value per name: the first binding of each name counts.
    std::set<std::pair<int, int>> names;
    for (const Binding& b : drawn)
      if (names.insert({b.row, b.column}).second) bindings.push_back(b);
    fault = *rc::gen::weightedElement<Fault>({{4, Fault::none}, {1, Fault::refused}, {1, Fault::lost}});
  }

  void apply(Model& m) const override { m = predict(m, bindings, fault).after; }

  void run(const Model& m, Sut& sut) const override {
    const Outcome expected = predict(m, bindings, fault);
    SnmpMachine& machine = *sut.machine;
    RC_ASSERT(machine.control("journal clear").exitCode == 0);
    if (fault == Fault::refused) RC_ASSERT(machine.control("fail 0x18 1 1 status 143").exitCode == 0);
    if (fault == Fault::lost) RC_ASSERT(machine.control("fail 0x18 1 1 call").exitCode == 0);
    std::vector<std::string> args;
    for (const Binding& b : bindings) {
      args.push_back(oidOf(b.row, b.column));
      args.push_back(b.column == 2 ? "x" : "i");
      args.push_back(b.column == 2 ? b.hex : std::to_string(b.number));
    }
    const auto r = machine.run("snmpset", args, "private");
    if (expected.status == kNoError) {
      RC_ASSERT(r.exitCode == 0);
    } else {
      RC_ASSERT(r.output.find("Reason: " + reasonOf(expected.status)) != std::string::npos);
      RC_ASSERT(r.output.find("Failed object: " + args[expected.index * 3] + "\n") != std::string::npos);
    }
    RC_ASSERT(sut.changesSent() == static_cast<std::size_t>(expected.changes));
    machine.control("faults clear");
    RC_ASSERT(sut.served() == expectedServed(expected.after));
  }

  void show(std::ostream& os) const override { os << describe(bindings, fault); }
};

TEST(CalderRowStatusProperty, GeneratedSetsFollowRowStatus) {
  ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
  SnmpMachine machine;
  machine.installAgent("lecmib", "Calder.dll", 4);
  machine.startSimulator();
  machine.startSnmpd();
  machine.startService();
  ASSERT_TRUE(machine.waitForView(kView, kView)) << machine.serviceLog();
  Sut sut{&machine};
  Model initial;
  initial.driver[0] = {sut.served()[0], 2};  // learnt by the driver
  ASSERT_EQ(initial.driver[0].atm.size(), 40u) << initial.driver[0].atm;

  pelora::testing::checkProperty(12, 8, [&] {
    // A fresh driver and agent: no pending row survives from another case.
    RC_ASSERT(machine.control("reset").exitCode == 0);
    machine.stopService();
    machine.startService();
    RC_ASSERT(machine.waitForView(kView, kView));
    rc::state::check(initial, sut, rc::state::gen::execOneOfWithArgs<SetRequest>());
  });
}
}  // namespace
