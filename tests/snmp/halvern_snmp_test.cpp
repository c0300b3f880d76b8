// Halvern served end to end: the demo machine's interface stack through
// snmpd and snmp-service, walked, bulk-walked, entered and left from the
// neighbouring tables, and refused a SET.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>
#include "tests/snmp/snmp_fixture.h"
#include "platform/tcpip/iftable.h"
#include "platform/win32/device.h"

namespace {
using snmp_test::Line;
using snmp_test::SnmpMachine;

const std::string kView = ".1.3.6.1.2.1.31.1.2";
const std::string kStatus = ".1.3.6.1.2.1.31.1.2.1.3.";

// The stack the interface table implies: per link, clients over atm over
// path over line, as "higher.lower" instance texts.
std::vector<std::string> expectedStack(const std::map<std::string, std::uint32_t>& table) {
  auto index = [&](const std::string& d) {
    auto it = table.find(d);
    return it == table.end() ? 0u : it->second;
  };
  std::set<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (int link = 0; link < 8; ++link) {
    std::uint32_t line = index("Sonetline" + std::to_string(link));
    std::uint32_t path = index("Sonetpath" + std::to_string(link));
    std::uint32_t atm = index("atm" + std::to_string(link));
    if (line) pairs.insert({line, 0});
    if (path) pairs.insert({path, line});
    if (atm) pairs.insert({atm, path});
    for (int unit = 0; unit < 16; ++unit)
      if (auto lec = index("Corventine ATM client" + std::to_string(link * 16 + unit))) {
        pairs.insert({0, lec});
        pairs.insert({lec, atm});
      }
  }
  std::vector<std::string> out;
  for (auto [h, l] : pairs) out.push_back(std::to_string(h) + "." + std::to_string(l));
  return out;
}

std::vector<std::string> instances(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const Line& l : lines) {
    EXPECT_EQ(l.oid.rfind(kStatus, 0), 0u) << l.oid;
    EXPECT_EQ(l.value, "INTEGER: 1") << l.oid;
    out.push_back(l.oid.substr(kStatus.size()));
  }
  return out;
}

class HalvernSnmp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
    machine = std::make_unique<SnmpMachine>();
    machine->installAgent("ifstackmib", "Halvern.dll");
    machine->startSimulator();
    stack = expectedStack(snmp_test::interfaceTable());
    ASSERT_FALSE(stack.empty());
  }
  void serve() {
    machine->startSnmpd();
    machine->startService();
    ASSERT_TRUE(machine->waitForView(kView, kView)) << machine->serviceLog();
  }
  std::unique_ptr<SnmpMachine> machine;
  std::vector<std::string> stack;
};

TEST_F(HalvernSnmp, WalkListsTheDemoStack) {
  serve();
  auto walk = machine->run("snmpwalk", {kView});
  ASSERT_EQ(walk.exitCode, 0) << walk.output;
  EXPECT_EQ(instances(walk.lines), stack) << walk.output;
  EXPECT_EQ(walk.output.find("not increasing"), std::string::npos);

  auto bulk = machine->run("snmpbulkwalk", {"-Cr7", kView});
  ASSERT_EQ(bulk.exitCode, 0) << bulk.output;
  EXPECT_EQ(instances(bulk.lines), stack);

  EXPECT_NE(machine->serviceLog().find("ifstackmib: loaded"), std::string::npos)
      << machine->serviceLog();
}

TEST_F(HalvernSnmp, WalkEntersFromTheTableBeforeAndLeavesIntoTheNext) {
  serve();
  // From the end of the table before (ifXTable) into the view's first instance.
  auto in = machine->run("snmpgetnext", {".1.3.6.1.2.1.31.1.1.1.99.99999"});
  ASSERT_EQ(in.lines.size(), 1u) << in.output;
  EXPECT_EQ(in.lines[0].oid, kStatus + stack.front());
  // From the view's last instance to whatever follows it, never back.
  auto out = machine->run("snmpgetnext", {kStatus + stack.back()});
  ASSERT_EQ(out.lines.size(), 1u) << out.output;
  EXPECT_NE(out.lines[0].oid.rfind(kView + ".", 0), 0u) << out.output;
  EXPECT_TRUE(out.lines[0].oid > kStatus + stack.back() ||
              out.lines[0].value.find("No more variables") != std::string::npos)
      << out.output;
  // A walk over the whole IF-MIB passes through the view in order.
  auto all = machine->run("snmpwalk", {".1.3.6.1.2.1.31"});
  ASSERT_EQ(all.exitCode, 0) << all.output;
  std::vector<Line> ours;
  std::copy_if(all.lines.begin(), all.lines.end(), std::back_inserter(ours),
               [](const Line& l) { return l.oid.rfind(kView + ".", 0) == 0; });
  EXPECT_EQ(instances(ours), stack);
}

TEST_F(HalvernSnmp, GetAndRefusedSet) {
  serve();
  auto get = machine->run("snmpget", {kStatus + stack.front(), kStatus + "0.0"});
  ASSERT_EQ(get.lines.size(), 2u) << get.output;
  EXPECT_EQ(get.lines[0].value, "INTEGER: 1");
  EXPECT_NE(get.lines[1].value.find("No Such Instance"), std::string::npos) << get.output;

  auto set = machine->run("snmpset", {kStatus + stack.front(), "i", "2"}, "private");
  EXPECT_NE(set.exitCode, 0);
  EXPECT_NE(set.output.find("notWritable"), std::string::npos) << set.output;

  // The SET reached the agent once, which refused it; the service then
  // unregisters and unloads cleanly.
  EXPECT_EQ(machine->stopService(), 0);
  std::string log = machine->serviceLog();
  EXPECT_NE(log.find("no access"), std::string::npos) << log;
  EXPECT_NE(log.find("snmp-service: stopping"), std::string::npos) << log;
}

TEST_F(HalvernSnmp, ServiceWaitsForTheMaster) {
  // Started first, with the master's address given explicitly.
  machine->startService({"--agentx", "unix:" + (machine->root() / "snmp" / "agentx").string()});
  machine->startSnmpd();
  ASSERT_TRUE(machine->waitForView(kView, kView)) << machine->serviceLog();
  auto walk = machine->run("snmpwalk", {kView});
  EXPECT_EQ(instances(walk.lines), stack);
}
}  // namespace
