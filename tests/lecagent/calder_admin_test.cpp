// Calder's admin-status timer end to end on the demo machine and its demo
// configuration: a client whose interface comes back up is made up again
// from its plconf section (LEC_INIT with the section's ELAN), through the
// real snmp-service with snmpd running beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "tests/snmp/snmp_fixture.h"

namespace {
using snmp_test::SnmpMachine;
const std::string kView = ".1.3.6.1.4.1.353.5.3.1";

// `adapter-sim ctl WORDS` on the machine; its output.
std::string ctl(const SnmpMachine& m, const std::string& words) { return m.control(words).output; }

std::string hexOf(const std::string& text) {
  std::string out;
  char two[3];
  for (unsigned char c : text) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}

TEST(CalderAdminStatus, AClientWhoseInterfaceComesBackUpIsMadeUpFromItsSection) {
  ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
  SnmpMachine machine;
  machine.installAgent("lecmib", "Calder.dll", 4);
  machine.startSimulator();
  // Down before the agent starts, so its first tick sees it come up.
  ASSERT_EQ(ctl(machine, "admin 'Corventine ATM client1' down").rfind("ok", 0), 0u);
  machine.startSnmpd();
  machine.startService();
  ASSERT_TRUE(machine.waitForView(kView, kView)) << machine.serviceLog();
  ctl(machine, "journal clear");
  ASSERT_EQ(ctl(machine, "admin 'Corventine ATM client1' up").rfind("ok", 0), 0u);

  // The timer ticks once a minute: wait for its answer, a little beyond.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (machine.agentLog().find("Lec Dll:Lec successfully made up") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_NE(machine.agentLog().find("Lec Dll:Lec successfully made up"), std::string::npos) << machine.agentLog();

  // LEC_INIT (0x11/1) for link 0, unit 1, carrying the section's ELAN name.
  const std::string journal = ctl(machine, "journal");
  const std::string init = "in=" + std::string("11000100") + "0001";
  const std::size_t at = journal.find(init);
  ASSERT_NE(at, std::string::npos) << journal;
  const std::string line = journal.substr(at, journal.find('\n', at) - at);
  EXPECT_NE(line.find(hexOf("sales")), std::string::npos) << line;
  EXPECT_EQ(machine.stopService(), 0) << machine.serviceLog();
}
}  // namespace
