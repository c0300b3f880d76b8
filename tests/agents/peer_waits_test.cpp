// The waits on a peer, end to end on the demo machine with all four agents:
// a driver that stops answering (SIGSTOP) on the connections the agents
// already hold, each view answered genErr within the bound, and the views
// back once the driver goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <map>
#include <memory>
#include <string>
#include "tests/agents/agents_snmp_common.h"

namespace {
using snmp_test::SnmpMachine;

struct View {
  const char* mib;
  const char* file;
  std::string oid;
  bool readsTheDriver;  // on a request (the interface stack is read at start-up only)
};
const View kViews[] = {
    {"sonetmib", "Brevik.dll", ".1.3.6.1.2.1.10.39", true},
    {"ifstackmib", "Halvern.dll", ".1.3.6.1.2.1.31.1.2", false},
    {"atmmib", "Dunmore.dll", ".1.3.6.1.2.1.37.1", true},
    {"lecmib", "Calder.dll", ".1.3.6.1.4.1.353.5.3.1", true},
};

class PeerWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
    machine = std::make_unique<SnmpMachine>();
    for (const View& v : kViews) machine->installAgent(v.mib, v.file);
    machine->setEnvironment("PELORA_DEVICE_WAIT_SECONDS", "1");
    machine->startSimulator();
    machine->startSnmpd();
    machine->startService();
    for (const View& v : kViews)
      ASSERT_TRUE(machine->waitForView(v.oid, v.oid)) << v.oid << machine->serviceLog();
  }
  std::unique_ptr<SnmpMachine> machine;
};

// The agents hold their driver connections from the walks before; a
// driver that stops answering on them must not hold a view for ever.
TEST_F(PeerWaits, AStoppedDriverIsAnsweredGenErrOnEveryViewAndTheViewsComeBack) {
  std::map<std::string, std::size_t> values;
  for (const View& v : kViews) {
    auto walk = machine->run("snmpwalk", {v.oid});
    ASSERT_EQ(walk.exitCode, 0) << walk.output;
    values[v.oid] = walk.lines.size();
  }
  ASSERT_EQ(kill(machine->simulatorPid(), SIGSTOP), 0);
  for (const View& v : kViews) {
    // The manager waits longer than the bound on the driver and snmpd's
    // own bound on the service, so only the service's answer can come.
    auto walk = machine->run("snmpwalk", {"-t", "30", v.oid});
    if (v.readsTheDriver)
      EXPECT_NE(walk.output.find("(genError)"), std::string::npos) << v.oid << ": " << walk.output;
    else
      EXPECT_EQ(walk.lines.size(), values[v.oid]) << walk.output;
  }
  ASSERT_EQ(kill(machine->simulatorPid(), SIGCONT), 0);
  for (const View& v : kViews) {
    // Once the bound has passed again the device is asked again.
    snmp_test::Result walk;
    for (int i = 0; i < 100; ++i) {
      walk = machine->run("snmpwalk", {"-t", "30", v.oid});
      if (walk.exitCode == 0) break;
    }
    EXPECT_EQ(walk.lines.size(), values[v.oid]) << walk.output;
  }
  const std::string log = machine->serviceLog();
  EXPECT_NE(log.find("did not answer within 1 s"), std::string::npos) << log;
  // The service went on serving throughout: snmpd never lost it.
  std::size_t serving = 0;
  for (auto at = log.find("snmp-service: serving"); at != std::string::npos; at = log.find("snmp-service: serving", at + 1))
    ++serving;
  EXPECT_EQ(serving, 1u) << log;
}

}  // namespace
