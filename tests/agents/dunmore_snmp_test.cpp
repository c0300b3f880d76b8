// Dunmore served end to end over the demo machine: the walk of its four
// tables, the configuration values the simulated signalling gives, the VCs
// of the bridged and routed PVCs, a driver fault and a refused SET.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include "tests/agents/agents_snmp_common.h"

namespace {
using snmp_test::SnmpMachine;
const std::string kView = ".1.3.6.1.2.1.37.1";
const std::string kConf = kView + ".2.1.";
const std::string kTc = kView + ".4.1.";
const std::string kVcl = kView + ".7.1.";
const std::string kAal5 = kView + ".12.1.";

class DunmoreSnmp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
    machine = std::make_unique<SnmpMachine>();
    machine->installAgent("atmmib", "Dunmore.dll", 4);
    // Counters that are not zero and do not move: the OCD events of link 0
    // and the AAL5 error counts of link 2's routed PVC.
    const std::string scenario = agents_e2e::demoScenarioWith(*machine, [](nlohmann::json& s) {
      agents_e2e::board(s, 0)["sonet"]["sync_to_hunt"] = {{"base", 42}};
      agents_e2e::board(s, 2)["vcs"].push_back(
          {{"vci", 90}, {"kind", "I"}, {"crc", {{"base", 7}}}, {"pte", {{"base", 3}}}, {"ofl", {{"base", 2}}}});
    });
    machine->startSimulator({"--scenario", scenario});
    auto table = snmp_test::interfaceTable();
    ASSERT_TRUE(table.count("atm0") && table.count("atm2"));
    atm0 = std::to_string(table["atm0"]);
    atm2 = std::to_string(table["atm2"]);
    machine->startSnmpd();
    machine->startService();
    ASSERT_TRUE(machine->waitForView(kView, kView)) << machine->serviceLog();
  }
  std::string value(const std::string& oid) {
    auto r = machine->run("snmpget", {oid});
    return r.lines.size() == 1 ? r.lines[0].value : r.output;
  }
  std::unique_ptr<SnmpMachine> machine;
  std::string atm0, atm2;
};

TEST_F(DunmoreSnmp, WalkServesEveryTable) {
  auto walk = machine->run("snmpwalk", {kView});
  ASSERT_EQ(walk.exitCode, 0) << walk.output;
  EXPECT_EQ(walk.output.find("not increasing"), std::string::npos);
  // Every link answers each configuration and TC column; the demo's two
  // PVCs (link 0's bridged 120, link 2's routed 90) each answer every
  // readable VCL and AAL5 column.
  std::map<std::string, int> perColumn;
  for (const auto& l : walk.lines) {
    ASSERT_EQ(l.oid.rfind(kView + ".", 0), 0u) << l.oid;
    std::string rest = l.oid.substr(kView.size() + 1);
    std::size_t cut = 0;
    for (int dots = 0; dots < 3; ++dots) cut = rest.find('.', cut) + 1;
    ++perColumn[rest.substr(0, cut - 1)];
  }
  const int links = perColumn["2.1.1"];
  EXPECT_GE(links, 2);
  EXPECT_EQ(perColumn.size(), 12u + 2u + 10u + 3u) << walk.output;
  for (auto& [column, n] : perColumn)
    EXPECT_EQ(n, column.rfind("2.1.", 0) == 0 || column.rfind("4.1.", 0) == 0 ? links : 2)
        << column;

  EXPECT_NE(machine->agentLog().find("Atm Dll:Initialisation successful for ATM MIB."),
            std::string::npos);
}

TEST_F(DunmoreSnmp, ConfigurationAndVcValues) {
  EXPECT_EQ(value(kConf + "11." + atm0), "IpAddress: 10.1.0.254");
  EXPECT_EQ(value(kConf + "12." + atm0), "STRING: \"switch port 1/1\"");
  // The signalling block's sizes: one VPC, 4096 VCCs (12 VCI bits), ILMI on 0/16.
  const struct {
    const char* column;
    const char* value;
  } conf[] = {{"1", "INTEGER: 1"}, {"2", "INTEGER: 4096"}, {"5", "INTEGER: 8"},
              {"6", "INTEGER: 12"}, {"7", "INTEGER: 0"}, {"8", "INTEGER: 16"}, {"9", "INTEGER: 2"}};
  for (const auto& c : conf) EXPECT_EQ(value(kConf + c.column + "." + atm0), c.value) << c.column;
  EXPECT_EQ(value(kConf + "2." + atm2), "INTEGER: 1024");
  EXPECT_EQ(value(kTc + "1." + atm0), "INTEGER: 42");  // OCD events
  EXPECT_EQ(value(kTc + "2." + atm0), "INTEGER: 1");   // the link is up: no alarm
  // Encapsulations: an Ethernet client's bridged PVC, a classical-IP PVC.
  EXPECT_EQ(value(kVcl + "11." + atm0 + ".0.120"), "INTEGER: 2");
  EXPECT_EQ(value(kVcl + "11." + atm2 + ".0.90"), "INTEGER: 1");
  EXPECT_EQ(value(kVcl + "8." + atm2 + ".0.90"), "INTEGER: 3");
  // CRC errors, reassembly time-outs and oversized SDUs of VCI 90.
  EXPECT_EQ(value(kAal5 + "3." + atm2 + ".0.90"), "INTEGER: 7");
  EXPECT_EQ(value(kAal5 + "4." + atm2 + ".0.90"), "INTEGER: 3");
  EXPECT_EQ(value(kAal5 + "5." + atm2 + ".0.90"), "INTEGER: 2");
  EXPECT_EQ(value(kAal5 + "3." + atm0 + ".0.120"), "INTEGER: 0");  // its own counters only
  EXPECT_NE(value(kVcl + "11." + atm0 + ".0.121").find("No Such Instance"), std::string::npos);
}

TEST_F(DunmoreSnmp, NotServicedReadIsGenErrAndSetIsRefused) {
  ASSERT_TRUE(agents_e2e::simControl(*machine, "fail 0x21 11 1 status 0xDEAD"));
  // Each fault shows once the reads of the second before have left the memo.
  auto get = machine->runUntil("genErr", "snmpget", {kConf + "1." + atm0});
  EXPECT_NE(get.output.find("genErr"), std::string::npos) << get.output;
  ASSERT_TRUE(agents_e2e::simControl(*machine, "faults clear"));  // none left for the cases below
  // Every manager is told genErr, v1 ones too (its GET went through
  // snmpd's v1 translation as noSuchName).
  const struct {
    const char* tool;
    const char* version;
    std::string oid;
  } failures[] = {
      {"snmpget", "1", kConf + "1." + atm0},
      {"snmpgetnext", "1", kConf + "1"},
      {"snmpgetnext", "2c", kConf + "1"},
      {"snmpget", "1", kConf + "1." + atm0 + " " + kConf + "2." + atm0},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(std::string(f.tool) + " -v" + f.version + " " + f.oid);
    ASSERT_TRUE(agents_e2e::simControl(*machine, "fail 0x21 11 1 call"));
    std::vector<std::string> oids;
    for (std::size_t at = 0, end; at < f.oid.size(); at = end + 1) {
      end = f.oid.find(' ', at);
      if (end == std::string::npos) end = f.oid.size();
      oids.push_back(f.oid.substr(at, end - at));
    }
    auto r = machine->runUntil("genError", f.tool, oids, "public", f.version);
    EXPECT_NE(r.output.find("genError"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("noSuchName"), std::string::npos) << r.output;
    ASSERT_TRUE(agents_e2e::simControl(*machine, "faults clear"));  // none left for the next case
  }
  EXPECT_NE(machine->agentLog().find("Atm Dll:Query failed for oid:1.3.6.1.2.1.37.1.2.1.1." + atm0),
            std::string::npos)
      << machine->agentLog();
  // Once the driver answers again, so does the agent: no failure is kept.
  // (A retry above that an earlier request's answers served may leave its
  // armed fault unspent; it is cleared so that it cannot decide this read.)
  ASSERT_TRUE(agents_e2e::simControl(*machine, "faults clear"));
  EXPECT_EQ(value(kConf + "1." + atm0), "INTEGER: 1");

  auto set = machine->run("snmpset", {kVcl + "3." + atm2 + ".0.90", "i", "2"}, "private");
  EXPECT_NE(set.exitCode, 0);
  EXPECT_NE(set.output.find("notWritable"), std::string::npos) << set.output;
}
// A per-VCI counter or PVC-table read the driver answers with a refusal
// in resp_status leaves the record's body as it was sent, all zeros: it
// fails as a failed call does, and is never served as counts of zero or as
// PVCs at VCI 0. Each kind is refused for every request until cleared; its
// effect shows once the answers of the second before have left the
// agents' memo, and each case ends once the value is back, so no refusal
// cached from one case can answer for the next.
TEST_F(DunmoreSnmp, AReadTheDriverRefusesIsNeverServedAsItsZeros) {
  const struct {
    const char* name;
    const char* refusal;  // primitive, type and status
    std::string ask;      // GET of a counter; or GETNEXT into a link's VCs
    std::string good;     // its answer when not refused: the value, or the PVC's OID
  } cases[] = {
      {"1 per-VCI CRC errors", "0x81 7 1000 status 0xDEAD", kAal5 + "3." + atm2 + ".0.90", "INTEGER: 7"},
      {"2 per-VCI reassembly time-outs", "0x81 8 1000 status 103", kAal5 + "4." + atm2 + ".0.90", "INTEGER: 3"},
      {"3 per-VCI oversized SDUs", "0x81 9 1000 status 0xDEAD", kAal5 + "5." + atm2 + ".0.90", "INTEGER: 2"},
      {"4 routed PVC rows", "0x42 6 1000 status 103", kVcl + "11." + atm2, kVcl + "11." + atm2 + ".0.90"},
      {"5 bridged PVC rows", "0x14 6 1000 status 0xDEAD", kVcl + "11." + atm0, kVcl + "11." + atm0 + ".0.120"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool next = c.good.rfind(".1.", 0) == 0;
    const char* tool = next ? "snmpgetnext" : "snmpget";
    auto before = machine->run(tool, {c.ask});
    ASSERT_EQ(before.lines.size(), 1u) << before.output;
    ASSERT_EQ(next ? before.lines[0].oid : before.lines[0].value, c.good);
    ASSERT_TRUE(agents_e2e::simControl(*machine, std::string("fail ") + c.refusal));
    if (!next) {
      auto r = machine->runUntil("genErr", tool, {c.ask});
      EXPECT_NE(r.output.find("genErr"), std::string::npos) << r.output;
    } else {
      snmp_test::Result r;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      do {
        r = machine->run(tool, {c.ask});
      } while (r.lines.size() == 1 && r.lines[0].oid == c.good && std::chrono::steady_clock::now() < end);
      // No rows of that table this time: the answer lies past the link's VCs.
      ASSERT_EQ(r.lines.size(), 1u) << r.output;
      EXPECT_NE(r.lines[0].oid.rfind(c.ask + ".", 0), 0u) << r.output;
    }
    ASSERT_TRUE(agents_e2e::simControl(*machine, "faults clear"));
    auto again = machine->runUntil(next ? c.good + " " : c.good, tool, {c.ask});
    EXPECT_NE(again.output.find(c.good), std::string::npos) << again.output;
  }
}

// A GETNEXT that names a link's last possible VC instance (VCI 4095) has
// nothing of that link after it: the agent builds that link's VC list not
// at all, and answers from the links after it. (A GETNEXT naming only the
// link's ifIndex needs the link's list, so only the last instance shows it.)
TEST_F(DunmoreSnmp, AGetNextAtALinksLastInstanceAsksNothingOfThatLink) {
  // The driver requests of the journal that name link 0, by their kind.
  const auto linkZeroRequests = [&] {
    std::vector<std::string> out;
    std::istringstream journal(machine->control("journal").output);
    for (std::string line; std::getline(journal, line);) {
      const auto in = line.find(" in=");
      if (line.find(" kr7140 ") == std::string::npos || in == std::string::npos || line.size() < in + 14) continue;
      if (line.substr(in + 12, 2) == "00") out.push_back(line.substr(in + 4, 8));
    }
    return out;
  };
  for (const std::string& table : {kVcl + "3.", kAal5 + "3."}) {
    SCOPED_TRACE(table);
    ASSERT_TRUE(agents_e2e::simControl(*machine, "journal clear"));
    auto next = machine->run("snmpgetnext", {table + atm0 + ".0.4095"});
    ASSERT_EQ(next.lines.size(), 1u) << next.output;
    EXPECT_EQ(next.lines[0].oid, table + atm2 + ".0.90");
    const auto asked = linkZeroRequests();
    EXPECT_TRUE(asked.empty()) << asked.size() << " requests of link 0, first " << asked[0];
  }
}

// Tables larger than one driver record holds (its size is 16 bits: 3,275
// routed PVCs of 20 bytes, 2,729 bridged PVCs of 24): every PVC of a link
// with 4000 routed ones, and of a client with 3000 bridged ones, has its
// row in the VCL table.
TEST(DunmoreSnmpLargeTables, EveryPvcOfATableLargerThanARecordIsShown) {
  ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
  SnmpMachine machine;
  machine.installAgent("atmmib", "Dunmore.dll", 4);
  constexpr int kRouted = 4000, kBridged = 3000;
  const std::string scenario = agents_e2e::demoScenarioWith(machine, [&](nlohmann::json& s) {
    nlohmann::json& routed = agents_e2e::board(s, 2)["ip"]["pvcs"];
    routed = nlohmann::json::array();
    for (int i = 0; i < kRouted; ++i)
      routed.push_back({{"ip", "10.4." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1)},
                        {"vci", 90 + i}, {"encap", 1}, {"tx", 1}, {"rx", 1}});
    nlohmann::json& bridged = agents_e2e::board(s, 0)["lecs"][0]["pvcs"];
    bridged = nlohmann::json::array();
    for (int i = 0; i < kBridged; ++i) {
      char mac[18];
      std::snprintf(mac, sizeof mac, "00:a0:3e:31:%02x:%02x", i / 256, i % 256);
      bridged.push_back({{"mac", mac}, {"vci", 300 + i}, {"encap", 1}, {"bcast", 1}, {"tx", 1}, {"rx", 1}});
    }
  });
  machine.startSimulator({"--scenario", scenario});
  auto table = snmp_test::interfaceTable();
  ASSERT_TRUE(table.count("atm0") && table.count("atm2"));
  machine.startSnmpd();
  machine.startService();
  ASSERT_TRUE(machine.waitForView(kView, kView)) << machine.serviceLog();
  const struct {
    const char* name;
    std::string atm;
    int first, count;  // the PVCs' VCIs
  } links[] = {
      {"1 routed", std::to_string(table["atm2"]), 90, kRouted},
      {"2 bridged", std::to_string(table["atm0"]), 300, kBridged},
  };
  for (const auto& l : links) {
    SCOPED_TRACE(l.name);
    // The encapsulation column: 1 routed, 2 bridged (802.3) for a PVC.
    const std::string column = kVcl + "11." + l.atm + ".0.";
    auto walk = machine.run("snmpbulkwalk", {"-Cr50", kVcl + "11." + l.atm});
    ASSERT_EQ(walk.exitCode, 0) << walk.output.substr(0, 2000);
    std::set<int> vcis;
    for (const auto& line : walk.lines)
      if (line.oid.rfind(column, 0) == 0) vcis.insert(std::stoi(line.oid.substr(column.size())));
    int missing = 0;
    for (int vci = l.first; vci < l.first + l.count; ++vci) missing += vcis.count(vci) == 0;
    EXPECT_EQ(missing, 0) << "of " << l.count;
  }
}
}  // namespace
