// Calder served end to end over the demo machine: the walk of its view,
// LE-ARP entries made and removed with snmpset through snmpd, and a refused
// row status.
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "tests/lecagent/calder_machine.h"
#include "tests/snmp/snmp_fixture.h"

namespace {
using snmp_test::SnmpMachine;
using calder_test::kLeArp;
using calder_test::kView;
// The demo's first client's LE-ARP entries, as MAC index sub-identifiers.
const std::string kLec0Mac05 = "0.0.160.62.32.0.5";
const std::string kNewEntry = "1.2.0.0.0.0.9";  // LEC index 1, MAC 02-00-00-00-00-09
const std::string kNewAtm = "47007900000000000000000000020000000009AA";

class CalderSnmp : public calder_test::CalderMachine {
 protected:
  std::string value(const std::string& oid) {
    auto r = machine->run("snmpget", {oid});
    return r.lines.size() == 1 ? r.lines[0].value : r.output;
  }
};

TEST_F(CalderSnmp, WalkServesBothDemoClients) {
  auto walk = machine->run("snmpwalk", {kView});
  ASSERT_EQ(walk.exitCode, 0) << walk.output;
  EXPECT_EQ(walk.output.find("not increasing"), std::string::npos);
  // Column (table.column) -> its instances.
  std::map<std::string, std::set<std::string>> columns;
  for (const auto& l : walk.lines) {
    ASSERT_EQ(l.oid.rfind(kView + ".1.", 0), 0u) << l.oid;
    std::string rest = l.oid.substr(kView.size() + 3);  // table.1.column.index
    std::size_t table = rest.find('.');
    std::size_t column = rest.find('.', table + 3);
    columns[rest.substr(0, table) + "." + rest.substr(table + 3, column - table - 3)].insert(
        rest.substr(column + 1));
  }
  // 21 configuration, 16 status, 1 mapping, 7 statistics, 15 server VCC
  // columns, one of each address table, four of the LE-ARP table.
  EXPECT_EQ(columns.size(), 21u + 16u + 1u + 7u + 15u + 1u + 1u + 4u) << walk.output;
  EXPECT_EQ(columns["1.2"], (std::set<std::string>{"0", "1"}));
  EXPECT_EQ(columns["9.2"].size(), 4u);  // three entries of the first client, one of the second
  EXPECT_EQ(columns["9.2"].count(kLec0Mac05), 1u);
  EXPECT_EQ(value(kView + ".1.1.1.7.0"), "STRING: \"engineering\"");
  EXPECT_EQ(value(kView + ".1.1.1.7.1"), "STRING: \"sales\"");
  EXPECT_EQ(value(kView + ".1.2.1.4.0"), "INTEGER: 7");  // operational
  EXPECT_EQ(value(kLeArp + "3." + kLec0Mac05), "INTEGER: 2");
  EXPECT_EQ(value(kLeArp + "2." + kLec0Mac05).rfind("Hex-STRING: 47 00 79", 0), 0u);
  // The mapping table names each client by its interface.
  for (const std::string lec : {"0", "1"}) {
    std::string ifIndex = value(kView + ".1.2.1.1." + lec).substr(9);
    EXPECT_EQ(value(kView + ".1.3.1.1." + ifIndex), "INTEGER: " + lec);
  }
  EXPECT_NE(machine->agentLog().find("Lec Dll:Initialisation successful for LEC MIB."),
            std::string::npos);
  // The admin-status timer is running; the service still stops cleanly.
  EXPECT_EQ(machine->stopService(), 0) << machine->serviceLog();
}

TEST_F(CalderSnmp, LeArpEntriesMadeAndRemovedWithSet) {
  // The address and createAndGo in one request.
  auto made = machine->run("snmpset", {kLeArp + "2." + kNewEntry, "x", kNewAtm,
                                       kLeArp + "5." + kNewEntry, "i", "4"},
                           "private");
  ASSERT_EQ(made.exitCode, 0) << made.output << machine->serviceLog();
  EXPECT_EQ(value(kLeArp + "2." + kNewEntry).rfind("Hex-STRING: 47 00 79", 0), 0u);
  // The hex text runs over two lines: the last bytes are on the second.
  EXPECT_NE(machine->run("snmpget", {kLeArp + "2." + kNewEntry}).output.find("09 AA"),
            std::string::npos);
  EXPECT_EQ(value(kLeArp + "4." + kNewEntry), "INTEGER: 3");  // made by management

  auto gone = machine->run("snmpset", {kLeArp + "5." + kNewEntry, "i", "6"}, "private");
  ASSERT_EQ(gone.exitCode, 0) << gone.output;
  EXPECT_NE(value(kLeArp + "2." + kNewEntry).find("No Such Instance"), std::string::npos);
  // An entry the driver does not have cannot be destroyed.
  auto again = machine->run("snmpset", {kLeArp + "5." + kNewEntry, "i", "6"}, "private");
  EXPECT_NE(again.exitCode, 0) << again.output;
}

TEST_F(CalderSnmp, RefusedSetsChangeNothing) {
  // What a v2c manager sees of each refusal: the agent's noSuchName arrives
  // as notWritable, its badValue as wrongValue, a creation the driver
  // refuses as genErr, on the binding refused.
  const struct {
    const char* name;
    std::string oid;
    std::string type;
    std::string value;
    const char* reason;
    bool withAddress = false;  // the row's address first, so that only the driver refuses
  } cases[] = {
      {"1 no such row status", kLeArp + "5." + kNewEntry, "i", "7", "wrongValue"},
      {"2 no such entry type", kLeArp + "4." + kNewEntry, "i", "0", "wrongValue"},
      {"3 address not 20 bytes", kLeArp + "2." + kNewEntry, "x", "4700", "notWritable"},
      {"4 row status not an integer", kLeArp + "5." + kNewEntry, "s", "4", "notWritable"},
      {"5 read-only column", kLeArp + "3." + kLec0Mac05, "i", "1", "notWritable"},
      {"6 LEC index 256", kLeArp + "5.256.2.0.0.0.0.9", "i", "4", "notWritable"},
      {"7 no write method outside LE-ARP", kView + ".1.1.1.2.0", "i", "1", "notWritable"},
      {"8 the read community", kLeArp + "5." + kNewEntry, "i", "4", nullptr},
      // A creation the driver refuses: a client that does not run (link 0
      // unit 5, the backup link's unit 0) and a link without a board.
      {"9 LEC index 5, not configured", kLeArp + "5.5.2.0.0.0.0.9", "i", "4", "(genError)", true},
      {"10 LEC index 16, the backup link", kLeArp + "5.16.2.0.0.0.0.9", "i", "4", "(genError)", true},
      {"11 LEC index 127, no board", kLeArp + "5.127.2.0.0.0.0.9", "i", "4", "(genError)", true},
  };
  const auto table = [&] { return machine->run("snmpwalk", {kView + ".1.9"}).output; };
  const std::string before = table();
  ASSERT_NE(before.find(kLec0Mac05), std::string::npos) << before;
  const std::string configBefore = value(kView + ".1.1.1.2.0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {c.oid, c.type, c.value};
    if (c.withAddress) {
      std::string address = c.oid;
      address[kLeArp.size()] = '2';
      args.insert(args.begin(), {address, "x", kNewAtm});
    }
    auto r = machine->run("snmpset", args, c.reason ? "private" : "public");
    EXPECT_NE(r.exitCode, 0) << r.output;
    if (c.reason) {
      EXPECT_NE(r.output.find(std::string("Reason: ") + c.reason + " "), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("Failed object: " + c.oid + "\n"), std::string::npos) << r.output;
    } else {
      // snmpd refuses it for the community; the agent never sees it.
      EXPECT_NE(r.output.find("Reason: noAccess"), std::string::npos) << r.output;
    }
    EXPECT_EQ(r.output.find("Timeout"), std::string::npos) << r.output;
  }
  EXPECT_EQ(table(), before);
  EXPECT_NE(value(kLeArp + "2." + kNewEntry).find("No Such Instance"), std::string::npos);
  EXPECT_EQ(value(kLeArp + "3." + kLec0Mac05), "INTEGER: 2");
  EXPECT_EQ(value(kView + ".1.1.1.2.0"), configBefore);
}
}  // namespace

namespace {
// The driver records of the simulator's journal since it was last cleared.
std::size_t driverRecords(const SnmpMachine& m) {
  std::istringstream journal(m.control("journal").output);
  std::size_t n = 0;
  for (std::string line; std::getline(journal, line);) {
    std::istringstream words(line);
    std::string seq, time, device;
    words >> seq >> time >> device;
    n += device == "kr7140";
  }
  return n;
}

// No client has a LEC index past the last one, so a SET naming one is
// refused before the driver is asked anything (its LE-ARP tables were read
// in full, client by client, only to find no such entry).
TEST_F(CalderSnmp, ASetPastTheLastLecIndexIsRefusedWithoutAskingTheDriver) {
  for (const char* n : {"128", "200", "255"}) {
    SCOPED_TRACE(n);
    const std::string oid = kLeArp + "5." + n + ".2.0.0.0.0.9";
    ASSERT_EQ(machine->control("journal clear").exitCode, 0);
    auto r = machine->run("snmpset", {oid, "i", "4"}, "private");
    EXPECT_NE(r.output.find("Reason: notWritable "), std::string::npos) << r.output;
    EXPECT_EQ(driverRecords(*machine), 0u) << machine->control("journal").output;
  }
}
}  // namespace

namespace {
// Whether the journal holds an LE-ARP read (0x17/47) answered with 124 in
// resp_status (the header's last two bytes).
bool refusedRead(const std::string& journal) {
  std::istringstream lines(journal);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t out = line.find(" out=");
    if (line.find("in=17002f00") != std::string::npos && out != std::string::npos &&
        line.compare(out + 5 + 28, 4, "7c00") == 0)
      return true;
  }
  return false;
}

// An LE-ARP read the driver refused, or that reached no driver, is genErr
// for the binding that needed it: never a phantom entry, never the table
// ending early or an entry answered as absent.
TEST_F(CalderSnmp, AnLeArpReadThatToldNothingIsGenErr) {
  const std::string table = kView + ".1.9";
  const std::string entry = kLeArp + "2." + kLec0Mac05;
  // Refused: the next read of the walk answers 124 in resp_status. The
  // walk is asked again until the refusal has reached the driver (the
  // agents' memo may answer a second's requests without it).
  snmp_test::Result walk;
  bool refusedSeen = false;
  for (int i = 0; i < 100 && !refusedSeen; ++i) {
    ASSERT_EQ(machine->control("journal clear").exitCode, 0);
    ASSERT_EQ(machine->control("fail 0x17 47 1 status 124").exitCode, 0);
    walk = machine->run("snmpwalk", {table});
    refusedSeen = refusedRead(machine->control("journal").output);
    machine->control("faults clear");
  }
  ASSERT_TRUE(refusedSeen);
  EXPECT_NE(walk.output.find("genError"), std::string::npos) << walk.output;
  EXPECT_EQ(walk.output.find(".0.0.0.0.0.0.0 = "), std::string::npos) << walk.output;  // no phantom

  // No driver: the entry is not absent, its read failed.
  ASSERT_EQ(machine->control("refuse-open on").exitCode, 0);
  auto get = machine->runUntil("genError", "snmpget", {entry});
  EXPECT_NE(get.output.find("genError"), std::string::npos) << get.output;
  EXPECT_EQ(get.output.find("No Such Instance"), std::string::npos) << get.output;
  ASSERT_EQ(machine->control("refuse-open off").exitCode, 0);
  EXPECT_NE(machine->runUntil("Hex-STRING", "snmpget", {entry}).output.find("Hex-STRING: 47 00 79"),
            std::string::npos);
}
}  // namespace
