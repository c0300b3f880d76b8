// Brevik served end to end over the demo machine: the walk of its medium and
// current tables (no interval is complete in a test's lifetime), the
// statuses of a link going down, and a failing framer read.
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include "tests/agents/agents_snmp_common.h"

namespace {
using snmp_test::SnmpMachine;
const std::string kView = ".1.3.6.1.2.1.10.39";
const std::string kMedium = kView + ".1.1.1.1.";
const std::string kSection = kView + ".1.2.1.1.";
const std::string kLine = kView + ".1.3.1.1.";
const std::string kPath = kView + ".2.1.1.1.";

class BrevikSnmp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
    machine = std::make_unique<SnmpMachine>();
    machine->installAgent("sonetmib", "Brevik.dll", 4);
    machine->installAgent("atmmib", "Dunmore.dll", 1);  // another agent's bindings beside Brevik's
    // Link 0's framer counts from 1000 at whole rates, on a clock that moves
    // only when told, so the current interval's counts are exact.
    const std::string scenario = agents_e2e::demoScenarioWith(*machine, [](nlohmann::json& s) {
      nlohmann::json& sonet = agents_e2e::board(s, 0)["sonet"];
      sonet = nlohmann::json::object();
      for (const auto& [name, rate] : {std::pair{"sectionESs", 1}, {"sectionCVs", 3}, {"lineCVs", 2},
                                       {"flCVs", 4}, {"pathCVs", 5}, {"fpCVs", 6}})
        sonet[name] = {{"base", 1000}, {"rate", rate}};
    });
    machine->startSimulator({"--scenario", scenario, "--stepped-clock"});
    auto table = snmp_test::interfaceTable();
    for (int link = 0; link < 8; ++link) {
      std::string n = std::to_string(link);
      if (table.count("Sonetline" + n)) lines.insert(table["Sonetline" + n]);
      if (table.count("Sonetpath" + n)) paths.insert(table["Sonetpath" + n]);
    }
    ASSERT_TRUE(table.count("Sonetline0") && table.count("Sonetpath0"));
    line0 = std::to_string(table["Sonetline0"]);
    if (table.count("atm0")) atm0 = std::to_string(table["atm0"]);
    path0 = std::to_string(table["Sonetpath0"]);
    machine->startSnmpd();
    machine->startService();
    ASSERT_TRUE(machine->waitForView(kView, kView)) << machine->serviceLog();
  }
  std::string value(const std::string& oid) {
    auto r = machine->run("snmpget", {oid});
    return r.lines.size() == 1 ? r.lines[0].value : r.output;
  }
  std::unique_ptr<SnmpMachine> machine;
  std::set<std::uint32_t> lines, paths;
  std::string line0, path0, atm0;
};

TEST_F(BrevikSnmp, WalkServesMediumAndCurrentTables) {
  auto walk = machine->run("snmpwalk", {kView});
  ASSERT_EQ(walk.exitCode, 0) << walk.output;
  EXPECT_EQ(walk.output.find("not increasing"), std::string::npos);
  // Each column: its table's prefix (group, table, entry) and its instances.
  std::map<std::string, std::set<std::uint32_t>> columns;
  for (const auto& l : walk.lines) {
    ASSERT_EQ(l.oid.rfind(kView + ".", 0), 0u) << l.oid;
    std::string rest = l.oid.substr(kView.size() + 1);
    std::size_t last = rest.rfind('.');
    columns[rest.substr(0, last)].insert(std::stoul(rest.substr(last + 1)));
  }
  // Medium 6, section 5, line 5, far-end line 4, path 6, far-end path 4; no
  // interval table has an instance yet.
  EXPECT_EQ(columns.size(), 30u) << walk.output;
  for (auto& [column, instances] : columns)
    EXPECT_EQ(instances, column.rfind("2.", 0) == 0 ? paths : lines) << column;
  EXPECT_EQ(value(kMedium + "3." + line0), "INTEGER: 0");
  EXPECT_EQ(value(kMedium + "6." + line0), "STRING: \" \"");
  EXPECT_EQ(value(kSection + "1." + line0), "INTEGER: 1");
  EXPECT_EQ(value(kSection + "2." + line0), "Gauge32: 0");  // nothing counted since start-up

  // 100 seconds on: each current count is its growth since the agent started.
  ASSERT_TRUE(agents_e2e::simControl(*machine, "advance 100"));
  const std::string farLine = kView + ".1.4.1.1.", farPath = kView + ".2.2.1.1.";
  const struct {
    std::string oid;
    const char* value;
  } counts[] = {
      {kSection + "2." + line0, "Gauge32: 100"}, {kSection + "3." + line0, "Gauge32: 0"},
      {kSection + "5." + line0, "Gauge32: 300"}, {kLine + "4." + line0, "Gauge32: 200"},
      {farLine + "3." + line0, "Gauge32: 400"},  {kPath + "5." + path0, "Gauge32: 500"},
      {farPath + "3." + path0, "Gauge32: 600"},
  };
  // The reads of the second before the advance may still answer (the memo).
  for (const auto& c : counts) {
    auto r = machine->runUntil(c.value, "snmpget", {c.oid});
    EXPECT_EQ(r.lines.size() == 1 ? r.lines[0].value : r.output, c.value) << c.oid;
  }
}

TEST_F(BrevikSnmp, LinkDownShowsDefects) {
  ASSERT_TRUE(agents_e2e::simControl(*machine, "link 0 down"));
  EXPECT_EQ(value(kSection + "1." + line0), "INTEGER: 6");  // LOS and LOF
  EXPECT_EQ(value(kLine + "1." + line0), "INTEGER: 2");     // AIS
  EXPECT_EQ(value(kPath + "2." + path0), "INTEGER: 6");     // LOP and AIS
  ASSERT_TRUE(agents_e2e::simControl(*machine, "link 0 up"));
  // Once the reads of the second before have left the agents' memo.
  auto up = machine->runUntil("INTEGER: 1", "snmpget", {kSection + "1." + line0});
  ASSERT_EQ(up.lines.size(), 1u) << up.output;
  EXPECT_EQ(up.lines[0].value, "INTEGER: 1");
}

TEST_F(BrevikSnmp, FailedFramerReadIsGenErr) {
  ASSERT_TRUE(agents_e2e::simControl(*machine, "fail 0x81 4 1 call"));
  auto get = machine->runUntil("genErr", "snmpget", {kSection + "2." + line0});
  EXPECT_NE(get.output.find("genErr"), std::string::npos) << get.output;
  EXPECT_NE(machine->agentLog().find("Sonet Dll:cannot get sonet stats"), std::string::npos);
  // A retry that an earlier answer served may leave the fault armed; only
  // the driver answering again may decide the next read.
  ASSERT_TRUE(agents_e2e::simControl(*machine, "faults clear"));
  ASSERT_TRUE(agents_e2e::simControl(*machine, "advance 10"));
  EXPECT_EQ(value(kSection + "2." + line0), "Gauge32: 10");
}

// A GET binding whose driver read fails is answered genErr naming that
// binding, whatever else the request holds (another agent's bindings,
// snmpd's own, another of Brevik's). A v1 manager is told genErr too where
// the binding is the first that snmpd passes to snmp-service, and
// otherwise noSuchName (snmpd's v1 translation of an error answer).
TEST_F(BrevikSnmp, AFailedBindingIsGenErrOnItsOwnIndexForEveryVersion) {
  ASSERT_FALSE(atm0.empty());
  const std::string failing = kSection + "2." + line0;
  const std::string other = ".1.3.6.1.2.1.37.1.2.1.1." + atm0;  // Dunmore's atmInterfaceMaxVpcs
  const std::string own = ".1.3.6.1.2.1.1.3.0";               // snmpd's sysUpTime
  const std::string medium = kMedium + "1." + line0;          // Brevik's, asking no driver read
  const struct {
    const char* name;
    std::vector<std::string> oids;
    const char* v1;  // what a v1 manager is told
  } cases[] = {
      {"1 alone", {failing}, "(genError)"},
      {"2 after another agent's", {other, failing}, "(noSuchName)"},
      {"3 before another agent's", {failing, other}, "(genError)"},
      {"4 after snmpd's own", {own, failing}, "(genError)"},
      {"5 after another of its agent's", {medium, failing}, "(noSuchName)"},
  };
  for (const char* version : {"1", "2c", "3"})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("v") + version + " " + c.name);
      ASSERT_TRUE(agents_e2e::simControl(*machine, "fail 0x81 4 1 call"));
      std::vector<std::string> args{"-Cf"};  // the tool asks once, without the failed binding after
      args.insert(args.end(), c.oids.begin(), c.oids.end());
      const std::string told = version == std::string("1") ? c.v1 : "(genError)";
      // The fault shows once the read of the case before has left the memo.
      auto r = machine->runUntil(told, "snmpget", args, "public", version);
      EXPECT_NE(r.output.find(told), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("Failed object: " + failing + "\n"), std::string::npos) << r.output;
      ASSERT_TRUE(agents_e2e::simControl(*machine, "faults clear"));  // none left over
    }
}
// A board missing between two others (the driver refuses its requests as
// no such link) leaves the SONET agent starting and serving the boards
// there are: it reads every link up to the last one at its start.
TEST(BrevikSnmpGap, ABoardMissingBetweenTwoOthersLeavesTheAgentServing) {
  ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
  SnmpMachine machine;
  machine.installAgent("sonetmib", "Brevik.dll", 4);
  const std::string scenario = agents_e2e::demoScenarioWith(
      machine, [](nlohmann::json& s) { agents_e2e::board(s, 1)["present"] = false; });
  machine.startSimulator({"--scenario", scenario});
  auto table = snmp_test::interfaceTable();
  ASSERT_TRUE(table.count("Sonetline0") && table.count("Sonetline2"));
  machine.startSnmpd();
  machine.startService();
  ASSERT_TRUE(machine.waitForView(kView, kView)) << machine.serviceLog();
  for (const char* line : {"Sonetline0", "Sonetline2"}) {
    auto get = machine.run("snmpget", {kSection + "1." + std::to_string(table[line])});
    ASSERT_EQ(get.lines.size(), 1u) << line << ": " << get.output;
    EXPECT_EQ(get.lines[0].value, "INTEGER: 1") << line;
  }
}
}  // namespace
