// snmp-service's own life: an agent with a running timer is stopped and
// unloaded cleanly, and its view is served while it runs.
#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include "tests/snmp/snmp_fixture.h"

namespace {

TEST(SnmpService, StopsAgentTimersBeforeUnloading) {
  ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
  snmp_test::SnmpMachine machine;
  machine.installAgent("probemib", "ProbeTimer.dll");
  machine.startSnmpd();
  machine.startService();
  ASSERT_TRUE(machine.waitForView(".1.3.6.1.4.1.42.7", ".1.3.6.1.4.1.42.7.1.0"))
      << machine.serviceLog();
  auto get = machine.run("snmpget", {".1.3.6.1.4.1.42.7.1.0"});
  ASSERT_EQ(get.lines.size(), 1u) << get.output;
  EXPECT_EQ(get.lines[0].value.rfind("INTEGER: ", 0), 0u);
  EXPECT_NE(get.lines[0].value, "INTEGER: 0");  // the timer runs
  EXPECT_EQ(machine.stopService(), 0) << machine.serviceLog();
}
}  // namespace
