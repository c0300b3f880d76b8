// The LAN emulation agent served end to end: the demo machine with
// adapter-sim, a loopback snmpd and snmp-service serving Calder, started
// for each test and waited for until its view answers.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "tests/snmp/snmp_fixture.h"

namespace calder_test {
inline const std::string kView = ".1.3.6.1.4.1.353.5.3.1";
inline const std::string kLeArp = kView + ".1.9.1.";

class CalderMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
    machine = std::make_unique<snmp_test::SnmpMachine>();
    machine->installAgent("lecmib", "Calder.dll", 4);
    machine->startSimulator();
    machine->startSnmpd();
    machine->startService();
    ASSERT_TRUE(machine->waitForView(kView, kView)) << machine->serviceLog();
  }
  std::unique_ptr<snmp_test::SnmpMachine> machine;
};
}  // namespace calder_test
