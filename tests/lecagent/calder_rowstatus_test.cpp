// LE-ARP SETs as a RowStatus table, end to end through snmpd: a row's
// status written to an entry the driver has changes nothing or is refused,
// the bindings of one request make one row whatever their order, the
// answer says what the driver did, pending rows can be destroyed, and a
// column the driver cannot take is refused rather than dropped.
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "tests/lecagent/calder_machine.h"
#include "tests/snmp/snmp_fixture.h"

namespace {
using snmp_test::SnmpMachine;
using calder_test::kLeArp;
using calder_test::kView;
const std::string kDemoEntry = "0.0.160.62.32.0.5";  // the first client's, made by the driver
const std::string kAtm = "47007900000000000000000000020000000009AA";
const std::string kOtherAtm = "4700790000000000000000000002000000000900";

std::string entry(int mac) { return "1.2.0.0.0.0." + std::to_string(mac); }
std::string col(int c, const std::string& index) { return kLeArp + std::to_string(c) + "." + index; }

class CalderRowStatus : public calder_test::CalderMachine {
 protected:
  // snmpset with (oid, type, value) triples: "" when it answered noError,
  // else snmpset's reason ("inconsistentValue").
  std::string set(const std::vector<std::string>& args) {
    auto r = machine->run("snmpset", args, "private");
    if (r.exitCode == 0) return "";
    const std::size_t at = r.output.find("Reason: ");
    if (at == std::string::npos) return r.output;
    return r.output.substr(at + 8, r.output.find_first_of(" \n", at + 8) - at - 8);
  }
  // The entry's address as snmpget prints it (both lines of hex), or the
  // exception it answers.
  std::string address(const std::string& index) {
    return machine->run("snmpget", {"-Ox", col(2, index)}).output;
  }
  // The driver records sent since the journal was cleared, of one kind
  // ("1800" + "0100": primitive 0x18 type 1 as the journal's hex shows it).
  std::size_t sent(const std::string& kindHex) {
    std::istringstream journal(machine->control("journal").output);
    std::size_t n = 0;
    for (std::string line; std::getline(journal, line);) n += line.find("in=" + kindHex) != std::string::npos;
    return n;
  }
};

const std::string kCreateOrDelete = "18000100";

TEST_F(CalderRowStatus, AStatusWrittenToAnEntryTheDriverHasKeepsItsAddress) {
  const std::string before = address(kDemoEntry);
  ASSERT_NE(before.find("47 00 79"), std::string::npos) << before;
  const struct {
    const char* name;
    std::string status;
    std::string reason;
  } cases[] = {
      {"1 active on an active row changes nothing", "1", ""},
      {"2 createAndGo on an existing row", "4", "inconsistentValue"},
      {"3 createAndWait on an existing row", "5", "inconsistentValue"},
      {"4 notInService the driver cannot hold", "2", "inconsistentValue"},
      {"5 notReady", "3", "inconsistentValue"},
  };
  machine->control("journal clear");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(set({col(5, kDemoEntry), "i", c.status}), c.reason);
    EXPECT_EQ(address(kDemoEntry), before);
  }
  EXPECT_EQ(sent(kCreateOrDelete), 0u) << machine->control("journal").output;
}

TEST_F(CalderRowStatus, ACreationWithoutAnAddressIsRefusedAndNeverSent) {
  machine->control("journal clear");
  for (const char* status : {"4", "1"}) {
    SCOPED_TRACE(status);
    EXPECT_EQ(set({col(5, entry(20)), "i", status}), "inconsistentValue");
    EXPECT_NE(address(entry(20)).find("No Such Instance"), std::string::npos);
  }
  EXPECT_EQ(sent(kCreateOrDelete), 0u) << machine->control("journal").output;
}

TEST_F(CalderRowStatus, TheBindingsOfOneRequestAreOneRowInAnyOrder) {
  // Status first, then the address; and with the entry type between them.
  EXPECT_EQ(set({col(5, entry(21)), "i", "4", col(2, entry(21)), "x", kAtm}), "");
  EXPECT_NE(address(entry(21)).find("09 AA"), std::string::npos) << address(entry(21));
  EXPECT_EQ(set({col(5, entry(22)), "i", "4", col(4, entry(22)), "i", "3", col(2, entry(22)), "x",
                 kAtm}),
            "");
  EXPECT_NE(address(entry(22)).find("09 AA"), std::string::npos) << address(entry(22));
  // Two rows in one request, their columns interleaved.
  EXPECT_EQ(set({col(5, entry(23)), "i", "4", col(5, entry(24)), "i", "4", col(2, entry(24)), "x",
                 kAtm, col(2, entry(23)), "x", kOtherAtm}),
            "");
  EXPECT_NE(address(entry(23)).find("09 00"), std::string::npos) << address(entry(23));
  EXPECT_NE(address(entry(24)).find("09 AA"), std::string::npos) << address(entry(24));
}

TEST_F(CalderRowStatus, ADestroyTheDriverRefusesOrNeverGetsIsGenErr) {
  ASSERT_EQ(set({col(2, entry(25)), "x", kAtm, col(5, entry(25)), "i", "4"}), "");
  for (const char* fault : {"fail 0x18 1 1 status 143", "fail 0x18 1 1 call"}) {
    SCOPED_TRACE(fault);
    ASSERT_EQ(machine->control(fault).exitCode, 0);
    EXPECT_EQ(set({col(5, entry(25)), "i", "6"}), "(genError)");
    EXPECT_NE(address(entry(25)).find("09 AA"), std::string::npos);
  }
  EXPECT_EQ(set({col(5, entry(25)), "i", "6"}), "");
  EXPECT_NE(address(entry(25)).find("No Such Instance"), std::string::npos);
}

TEST_F(CalderRowStatus, APendingRowCanBeDestroyedOrMadeActive) {
  EXPECT_EQ(set({col(5, entry(26)), "i", "5", col(2, entry(26)), "x", kAtm}), "");
  EXPECT_NE(address(entry(26)).find("No Such Instance"), std::string::npos);  // not in service
  EXPECT_EQ(set({col(5, entry(26)), "i", "6"}), "");
  // Gone: active finds no row and no address.
  EXPECT_EQ(set({col(5, entry(26)), "i", "1"}), "inconsistentValue");

  EXPECT_EQ(set({col(5, entry(27)), "i", "5"}), "");
  EXPECT_EQ(set({col(2, entry(27)), "x", kAtm}), "");
  EXPECT_EQ(set({col(5, entry(27)), "i", "1"}), "");
  EXPECT_NE(address(entry(27)).find("09 AA"), std::string::npos) << address(entry(27));
}

TEST_F(CalderRowStatus, AColumnTheDriverCannotTakeIsRefused) {
  const std::string before = address(kDemoEntry);
  machine->control("journal clear");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      // The demo entry was learnt: it reads entry type 2 and its own address.
      {"1 its own entry type", {col(4, kDemoEntry), "i", "2"}, ""},
      {"2 another entry type", {col(4, kDemoEntry), "i", "4"}, "inconsistentValue"},
      {"3 another address", {col(2, kDemoEntry), "x", kAtm}, "inconsistentValue"},
      {"4 another address with active", {col(2, kDemoEntry), "x", kAtm, col(5, kDemoEntry), "i", "1"},
       "inconsistentValue"},
      // An entry made by management reads type 3; no other can be made.
      {"5 a creation of another type",
       {col(2, entry(28)), "x", kAtm, col(4, entry(28)), "i", "4", col(5, entry(28)), "i", "4"},
       "inconsistentValue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(set(c.args), c.reason);
    EXPECT_EQ(address(kDemoEntry), before);
  }
  EXPECT_NE(address(entry(28)).find("No Such Instance"), std::string::npos);
  EXPECT_EQ(sent(kCreateOrDelete), 0u) << machine->control("journal").output;
}
}  // namespace
