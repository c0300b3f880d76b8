// The SNMP request path end to end, all four agents served from the demo
// machine: what reaches the driver for one request (the simulator's
// journal), the views' edges, and the walks with and without the read memo.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include "tests/agents/agents_snmp_common.h"

namespace {
using snmp_test::SnmpMachine;

using agents_e2e::View;
using agents_e2e::kViews;
const std::string kAal5 = ".1.3.6.1.2.1.37.1.12.1.";
const std::string kVclAdmin = ".1.3.6.1.2.1.37.1.7.1.3";
const std::string kTcAlarm = ".1.3.6.1.2.1.37.1.4.1.2.";

// The driver requests of the journal, as "prim/type" of each record.
std::vector<std::string> driverRequests(const SnmpMachine& m) {
  std::vector<std::string> out;
  std::istringstream journal(m.control("journal").output);
  for (std::string line; std::getline(journal, line);) {
    std::istringstream words(line);
    std::string seq, time, device, ok, code, in;
    words >> seq >> time >> device >> ok >> code >> in;
    if (device != "kr7140" || in.rfind("in=", 0) != 0 || in.size() < 11) continue;
    auto byte = [&](int i) { return std::stoul(in.substr(3 + 2 * i, 2), nullptr, 16); };
    char kind[32];
    std::snprintf(kind, sizeof kind, "0x%lx/%lu", byte(0) | byte(1) << 8, byte(2) | byte(3) << 8);
    out.push_back(kind);
  }
  return out;
}
// The input bytes of each driver record of the journal.
std::vector<std::string> driverInputs(const SnmpMachine& m) {
  std::vector<std::string> out;
  std::istringstream journal(m.control("journal").output);
  for (std::string line; std::getline(journal, line);) {
    std::istringstream words(line);
    std::string seq, time, device, ok, code, in;
    words >> seq >> time >> device >> ok >> code >> in;
    if (device == "kr7140" && in.rfind("in=", 0) == 0) out.push_back(in);
  }
  return out;
}
long count(const std::vector<std::string>& requests, const std::string& kind) {
  return std::count(requests.begin(), requests.end(), kind);
}

class RequestPath : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
    machine = std::make_unique<SnmpMachine>();
    for (const View& v : kViews) machine->installAgent(v.mib, v.file);
    // The stepped clock holds every counter, so two walks can be compared.
    machine->startSimulator({"--stepped-clock"});
    auto table = snmp_test::interfaceTable();
    ASSERT_TRUE(table.count("atm0") && table.count("atm2"));
    atm0 = std::to_string(table["atm0"]);
    atm2 = std::to_string(table["atm2"]);
    for (const auto& [description, ifIndex] : table) atmLinks += description.rfind("atm", 0) == 0;
    machine->startSnmpd();
    start();
  }
  void start() {
    machine->startService();
    for (const View& v : kViews)
      ASSERT_TRUE(machine->waitForView(v.oid, v.oid)) << v.oid << machine->serviceLog();
  }
  std::vector<std::string> journalOf(const std::string& tool, const std::vector<std::string>& args,
                                     snmp_test::Result* result = nullptr) {
    EXPECT_TRUE(agents_e2e::simControl(*machine, "journal clear"));
    auto r = machine->run(tool, args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    if (result != nullptr) *result = r;
    return driverRequests(*machine);
  }
  std::unique_ptr<SnmpMachine> machine;
  std::string atm0, atm2;
  long atmLinks = 0;
};

TEST_F(RequestPath, OneRequestAsksEachDriverReadOnce) {
  // Three AAL5 columns of one VC in one GET: each needs the link's three
  // counter tables and its VC list.
  const std::string vc = atm0 + ".0.120";
  snmp_test::Result get;
  auto requests =
      journalOf("snmpget", {kAal5 + "3." + vc, kAal5 + "4." + vc, kAal5 + "5." + vc}, &get);
  ASSERT_EQ(get.lines.size(), 3u) << get.output;
  for (const char* counters : {"0x81/7", "0x81/8", "0x81/9"}) EXPECT_EQ(count(requests, counters), 1) << counters;
  EXPECT_EQ(count(requests, "0x14/5"), 16);  // each LEC unit's bridged-PVC count, once

  // A GETBULK's repetitions are one request too: the link's VC list is
  // read once for all of them.
  requests = journalOf("snmpbulkget", {"-Cr10", kVclAdmin, kVclAdmin + ".0"}, &get);
  EXPECT_EQ(get.lines.size(), 20u) << get.output;
  EXPECT_LE(count(requests, "0x42/5"), atmLinks) << "one routed-PVC count per link at most";
}

// A GETBULK whose repetitions take longer than a second, the driver holding
// back each answer (its first repetition alone reads for more than one):
// the request stays one request to its end, so each driver record is
// still read once.
TEST_F(RequestPath, ASlowGetBulkStillReadsEachDriverRecordOnce) {
  ASSERT_TRUE(agents_e2e::simControl(*machine, "journal clear"));
  ASSERT_TRUE(agents_e2e::simControl(*machine, "delay 0.05"));
  const auto begun = std::chrono::steady_clock::now();
  auto bulk = machine->run("snmpbulkget", {"-t", "60", "-Cr30", kAal5 + "3"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  ASSERT_TRUE(agents_e2e::simControl(*machine, "delay 0"));
  ASSERT_EQ(bulk.exitCode, 0) << bulk.output;
  EXPECT_EQ(bulk.lines.size(), 30u) << bulk.output;
  const std::vector<std::string> inputs = driverInputs(*machine);
  ASSERT_GT(seconds, 1.5) << inputs.size() << " driver reads: too few to outlast a second";
  std::map<std::string, int> times;
  for (const std::string& in : inputs) ++times[in];
  for (const auto& [in, n] : times) EXPECT_EQ(n, 1) << in.substr(0, 40) << " of " << inputs.size();
}

// A GETBULK whose every driver answer takes more than a second: a read
// ends later than a second after the request was last named, so only the
// master's naming of each repetition keeps the request one request. Its
// last repetition comes back to link 0's record, which is answered from
// the request's first read, not read again.
TEST_F(RequestPath, AGetBulkOfAnswersOverASecondEachStaysOneRequest) {
  const std::string maxVpcs = ".1.3.6.1.2.1.37.1.2.1.1";
  // A SET (refused) forgets what the set-up's reads left, so that the
  // first repetition reads link 0 itself.
  auto set = machine->run("snmpset", {maxVpcs + "." + atm0, "i", "1"}, "private");
  ASSERT_NE(set.output.find("notWritable"), std::string::npos) << set.output;
  ASSERT_TRUE(agents_e2e::simControl(*machine, "journal clear"));
  ASSERT_TRUE(agents_e2e::simControl(*machine, "delay 1.2"));
  auto bulk = machine->run("snmpbulkget", {"-t", "60", "-r", "0", "-Cr" + std::to_string(atmLinks + 1), maxVpcs});
  ASSERT_TRUE(agents_e2e::simControl(*machine, "delay 0"));
  ASSERT_EQ(bulk.exitCode, 0) << bulk.output;
  ASSERT_EQ(bulk.lines.size(), static_cast<std::size_t>(atmLinks + 1)) << bulk.output;
  EXPECT_EQ(bulk.lines.back().oid, ".1.3.6.1.2.1.37.1.2.1.2." + atm0) << bulk.output;
  const std::vector<std::string> requests = driverRequests(*machine);
  // Each link's record read once, slowly: link 0's by the first repetition.
  EXPECT_EQ(count(requests, "0x21/11"), atmLinks) << machine->control("journal").output;
}

TEST_F(RequestPath, TheEmptyTableLinesOfAWalkAreBounded) {
  // Each ATM VC value reads all 16 clients' bridged tables, most of them
  // empty: a line each, unbounded, filled the disk of a busy service.
  const std::size_t before = machine->serviceLog().size();
  const auto begun = std::chrono::steady_clock::now();
  auto walk = machine->run("snmpwalk", {".1.3.6.1.2.1.37.1"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  ASSERT_EQ(walk.exitCode, 0) << walk.output;
  const std::string log = machine->serviceLog().substr(before);
  long lines = 0;
  for (auto at = log.find("pvc Bridged: Empty Bridged PVC table"); at != std::string::npos;
       at = log.find("pvc Bridged: Empty Bridged PVC table", at + 1))
    ++lines;
  EXPECT_LE(lines, static_cast<long>(seconds) + 2) << walk.lines.size() << " values";
}

// A change of the driver shows in the requests that begin a second after
// the reads of the one before at the latest (the agents' memo serves the
// requests of that second), without waiting for anything else.
TEST_F(RequestPath, AChangeBetweenTwoRequestsShowsWithinASecond) {
  auto alarm = [&](const char* expected) {
    auto r = machine->runUntil(expected, "snmpget", {kTcAlarm + atm0});
    return r.lines.size() == 1 ? r.lines[0].value : r.output;
  };
  EXPECT_EQ(alarm("INTEGER: 1"), "INTEGER: 1");
  ASSERT_TRUE(agents_e2e::simControl(*machine, "link 0 down"));
  EXPECT_EQ(alarm("INTEGER: 2"), "INTEGER: 2");
  ASSERT_TRUE(agents_e2e::simControl(*machine, "link 0 up"));
  EXPECT_EQ(alarm("INTEGER: 1"), "INTEGER: 1");
}

TEST_F(RequestPath, WalksAreTheSameWithoutTheMemo) {
  // The SONET medium's elapsed seconds run on the agent's own clock.
  const std::string elapsed = ".1.3.6.1.2.1.10.39.1.1.1.1.2.";
  auto walks = [&] {
    std::string text;
    for (const View& v : kViews)
      for (const char* tool : {"snmpwalk", "snmpbulkwalk"}) {
        auto r = machine->run(tool, {v.oid});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_GT(r.lines.size(), 0u) << tool << " " << v.oid;
        for (const auto& l : r.lines)
          text += l.oid + " = " + (l.oid.rfind(elapsed, 0) == 0 ? "(seconds)" : l.value) + "\n";
      }
    return text;
  };
  const std::string withMemo = walks();
  machine->stopService();
  setenv("PELORA_AGENT_MEMO", "off", 1);
  start();
  unsetenv("PELORA_AGENT_MEMO");
  const std::string without = walks();
  EXPECT_EQ(withMemo, without);
}

TEST_F(RequestPath, AGetNextPastAViewAsksNoOtherAgent) {
  for (const View& v : kViews) {
    SCOPED_TRACE(v.oid);
    snmp_test::Result next;
    auto requests = journalOf("snmpgetnext", {v.oid + ".99"}, &next);
    ASSERT_EQ(next.lines.size(), 1u) << next.output;
    EXPECT_NE(next.lines[0].oid.rfind(v.oid + ".", 0), 0u) << next.lines[0].oid;
    EXPECT_TRUE(requests.empty()) << requests.size() << " driver requests, first " << requests[0];
  }
  // The interface stack asks the driver nothing, so a driver that refuses
  // every open cannot fail its walk.
  ASSERT_TRUE(agents_e2e::simControl(*machine, "refuse-open on"));
  auto walk = machine->run("snmpwalk", {kViews[1].oid});
  EXPECT_EQ(walk.exitCode, 0) << walk.output;
  EXPECT_EQ(walk.output.find("genErr"), std::string::npos) << walk.output;
  EXPECT_GT(walk.lines.size(), 0u);
  ASSERT_TRUE(agents_e2e::simControl(*machine, "refuse-open off"));
}

}  // namespace

namespace {
// RFC 3416: a GET of an object no agent implements (or one not accessible)
// is noSuchObject; of a missing instance of a readable object,
// noSuchInstance.
TEST_F(RequestPath, AGetTellsAMissingObjectFromAMissingInstance) {
  const std::string object = "No Such Object available on this agent at this OID";
  const std::string instance = "No Such Instance currently exists at this OID";
  const struct {
    std::string oid;
    const std::string& answer;
  } cases[] = {
      {".1.3.6.1.2.1.37.1.99.1", object},                  // no such table in the ATM view
      {".1.3.6.1.2.1.37.1.7.1.1." + atm0 + ".0.120", object},  // atmVclVpi: not accessible
      {".1.3.6.1.2.1.31.1.2.1.4.1.1", object},             // no column 4 in the stack table
      {".1.3.6.1.2.1.10.39.7", object},
      {kVclAdmin + "." + atm0 + ".0.121", instance},        // no PVC on VCI 121
      {kVclAdmin, instance},                                // the column without an index
      {".1.3.6.1.2.1.31.1.2.1.3.99.99", instance},
      {".1.3.6.1.4.1.353.5.3.1.1.1.1.2.200", instance},    // lecConfigRowStatus of no client
  };
  for (const auto& c : cases) {
    auto r = machine->run("snmpget", {c.oid});
    ASSERT_EQ(r.lines.size(), 1u) << c.oid << ": " << r.output;
    EXPECT_EQ(r.lines[0].value, c.answer) << c.oid;
  }
}
}  // namespace
