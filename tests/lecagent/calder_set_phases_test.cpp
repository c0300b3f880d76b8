// SETs through snmpd's AgentX phases: Calder applies a binding when snmpd
// tests it, so a request that snmpd aborts afterwards (another binding
// failing) stays applied and the service says so, naming the bindings; a
// request that completes, or that the agent itself refuses, logs nothing of
// the kind, and the agent's refusal stops the bindings after it.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "tests/snmp/snmp_fixture.h"

namespace {
using snmp_test::SnmpMachine;
const std::string kView = ".1.3.6.1.4.1.353.5.3.1";
const std::string kLeArp = kView + ".1.9.1.";
const std::string kAtm = "47007900000000000000000000020000000009AA";
const std::string kCannotUndo = "the agent cannot undo it";

std::string entry(int mac) { return "1.2.0.0.0.0." + std::to_string(mac); }

class CalderSetPhases : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
    machine = std::make_unique<SnmpMachine>();
    machine->installAgent("lecmib", "Calder.dll");
    machine->startSimulator();
    machine->startSnmpd();
    machine->startService();
    ASSERT_TRUE(machine->waitForView(kView, kView)) << machine->serviceLog();
  }
  // The entry's ATM address as snmpget shows it. The answer also means the
  // service has handled everything snmpd sent before, the SET's last phase
  // included.
  std::string address(int mac) {
    auto r = machine->run("snmpget", {kLeArp + "2." + entry(mac)});
    return r.lines.size() == 1 ? r.lines[0].value : r.output;
  }
  bool exists(int mac) { return address(mac).rfind("Hex-STRING: 47 00 79", 0) == 0; }
  std::unique_ptr<SnmpMachine> machine;
};

TEST_F(CalderSetPhases, AbortedAfterTheAgentAppliedItIsLogged) {
  // sysUpTime is snmpd's own and read-only: snmpd aborts the request after
  // the agent has made the entry.
  auto r = machine->run("snmpset", {kLeArp + "2." + entry(9), "x", kAtm, kLeArp + "5." + entry(9),
                                    "i", "4", ".1.3.6.1.2.1.1.3.0", "t", "5"},
                        "private");
  EXPECT_NE(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("notWritable"), std::string::npos) << r.output;
  EXPECT_TRUE(exists(9));
  std::string log = machine->serviceLog();
  auto line = log.find(kCannotUndo);
  ASSERT_NE(line, std::string::npos) << log;
  std::string text = log.substr(log.rfind('\n', line) + 1, line - log.rfind('\n', line));
  EXPECT_NE(text.find("lecmib"), std::string::npos) << text;
  EXPECT_NE(text.find(kLeArp.substr(1) + "2." + entry(9)), std::string::npos) << text;
  EXPECT_NE(text.find(kLeArp.substr(1) + "5." + entry(9)), std::string::npos) << text;
  EXPECT_EQ(log.find(kCannotUndo, line + 1), std::string::npos) << log;  // one line
}

TEST_F(CalderSetPhases, CompletedOrRefusedByTheAgentLogsNothing) {
  auto made = machine->run(
      "snmpset", {kLeArp + "2." + entry(10), "x", kAtm, kLeArp + "5." + entry(10), "i", "4"},
      "private");
  EXPECT_EQ(made.exitCode, 0) << made.output;
  EXPECT_TRUE(exists(10));

  // The agent refuses the first binding: the ones after it are not applied.
  auto refused = machine->run("snmpset", {kLeArp + "5." + entry(11), "i", "7",
                                          kLeArp + "2." + entry(12), "x", kAtm,
                                          kLeArp + "5." + entry(12), "i", "4"},
                              "private");
  EXPECT_NE(refused.exitCode, 0) << refused.output;
  EXPECT_NE(refused.output.find("wrongValue"), std::string::npos) << refused.output;
  EXPECT_FALSE(exists(12));
  EXPECT_FALSE(exists(11));
  EXPECT_EQ(machine->serviceLog().find(kCannotUndo), std::string::npos) << machine->serviceLog();
}

TEST_F(CalderSetPhases, RefusedAfterAnAppliedBindingLogsThatOne) {
  // The second binding is refused by the agent; the first made the entry.
  auto r = machine->run("snmpset", {kLeArp + "2." + entry(13), "x", kAtm,
                                    kLeArp + "5." + entry(13), "i", "4",
                                    kLeArp + "5." + entry(14), "i", "7"},
                        "private");
  EXPECT_NE(r.exitCode, 0) << r.output;
  EXPECT_TRUE(exists(13));
  std::string log = machine->serviceLog();
  auto line = log.find(kCannotUndo);
  ASSERT_NE(line, std::string::npos) << log;
  std::string text = log.substr(log.rfind('\n', line) + 1, line - log.rfind('\n', line));
  EXPECT_NE(text.find(kLeArp.substr(1) + "5." + entry(13)), std::string::npos) << text;
  EXPECT_EQ(text.find(entry(14)), std::string::npos) << text;
}
}  // namespace
