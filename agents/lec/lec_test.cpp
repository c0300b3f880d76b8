// Calder against the simulated driver's core in-process (its kr7140 and Tcp
// devices) on stepped clocks: start-up, the walk of every table, values and
// driver failures, LE-ARP SETs and the admin-status timer.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include "agents/common/memo.h"
#include "agents/common/test_support.h"
#include "agents/lec/lecvars.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/faults_testing.h"

extern "C" BOOL SnmpExtensionInit(DWORD, HANDLE*, AsnObjectIdentifier*);
extern "C" BOOL SnmpExtensionQuery(BYTE, RFC1157VarBindList*, AsnInteger*, AsnInteger*);

namespace {
using Oid = std::vector<UINT>;
const Oid kView = {1, 3, 6, 1, 4, 1, 353, 5, 3, 1};
const Oid kEndOfView = {1, 3, 6, 1, 4, 1, 353, 5, 3, 2};
constexpr std::size_t kColumnLength = 14;  // view, 1, table, 1, column

Oid col(UINT table, UINT c, const Oid& index = {}) {
  Oid o = kView;
  o.insert(o.end(), {1, table, 1, c});
  o.insert(o.end(), index.begin(), index.end());
  return o;
}
Oid macIndex(UINT n, const std::vector<std::uint8_t>& mac) {
  Oid o{n};
  o.insert(o.end(), mac.begin(), mac.end());
  return o;
}

// Board 0: LECs 0 and 5; board 1: LEC 1, which is LEC index 17.
const char* kScenario = R"({"adapters": [
  {"board": 0, "mac": "00:a0:3e:10:00:01",
   "signalling": {"atm_address": "47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:10:00:01:00"},
   "lecs": [
     {"unit": 0, "elan": "engineering", "mtu": 1,
      "atm_address": "47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:10:00:01:00",
      "lecs_address": "47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:00:00:01:00",
      "les": "47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:10:00:01:40",
      "control_direct_vci": 33, "stats": [2, 3, 3, 2, 10, 12, 0],
      "le_arp": [
        {"mac": "00:a0:3e:20:00:07", "atm": "47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:20:00:07:00"},
        {"mac": "00:a0:3e:20:00:05", "atm": "47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:20:00:05:00",
         "remote": true}]},
     {"unit": 5, "elan": "sales", "mtu": 2, "lan_type": "token-ring",
      "le_arp": [{"mac": "00:a0:3e:40:00:02", "atm": "47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:40:00:02:00"}]}]},
  {"board": 1, "mac": "00:a0:3e:10:00:02",
   "lecs": [{"unit": 1, "elan": "ops", "state": 2}]}]})";

const std::vector<std::uint8_t> kMac05 = {0x00, 0xa0, 0x3e, 0x20, 0x00, 0x05};
const std::vector<std::uint8_t> kMac07 = {0x00, 0xa0, 0x3e, 0x20, 0x00, 0x07};
const std::vector<std::uint8_t> kMac02 = {0x00, 0xa0, 0x3e, 0x40, 0x00, 0x02};
const std::vector<std::uint8_t> kNewMac = {0x02, 0x00, 0x00, 0x00, 0x00, 0x09};
const std::vector<std::uint8_t> kOtherMac = {0x02, 0x00, 0x00, 0x00, 0x00, 0x0a};

std::string atmBytes(std::uint8_t last) {
  std::string a = {'\x47', '\x00', '\x79'};
  a.resize(13, '\0');
  a += std::string("\x00\xa0\x3e\x20\x00", 5);
  a += static_cast<char>(last);
  a += '\0';
  return a;
}

struct Answer {
  LONG status = -1;
  AsnInteger index = 0;
  Oid name;
  BYTE type = 0;
  std::int32_t number = 0;
  std::string bytes;
};

// A binding for a SET: an INTEGER or an OCTET STRING.
struct SetValue {
  BYTE type;
  std::int32_t number;
  std::string bytes;
};
SetValue integer(std::int32_t v) { return {ASN_INTEGER, v, {}}; }
SetValue octets(const std::string& s) { return {ASN_OCTETSTRING, 0, s}; }

class Calder : public ::testing::Test {
 protected:
  agent_test::Machine machine;
  mmtimer::ManualClock timers{1000000};
  sim::SteppedClock simClock;
  sim::Driver driver{simClock, kScenario, [] { return std::vector<std::string>{}; }};

  Calder() {
    win32::registerDevice("kr7140", [this](DWORD code, const std::vector<std::uint8_t>& in,
                                           DWORD outSize, std::vector<std::uint8_t>& out) {
      if (failExactArpRead && isExactArpRead(in)) return false;
      return driver.request(code, in, outSize, out);
    });
    win32::registerDevice("Tcp", [this](DWORD code, const std::vector<std::uint8_t>& in,
                                        DWORD outSize, std::vector<std::uint8_t>& out) {
      return driver.tcpRequest(code, in, outSize, out);
    });
  }
  ~Calder() override {
    mmtimer::killAll();
    win32::registerDevice("kr7140", {});
    win32::registerDevice("Tcp", {});
  }
  static bool isExactArpRead(const std::vector<std::uint8_t>& in) {
    req_param_t h;
    learpentry body;
    if (in.size() < sizeof h + sizeof body) return false;
    std::memcpy(&h, in.data(), sizeof h);
    std::memcpy(&body, in.data() + sizeof h, sizeof body);
    return h.primitive == 0x17 && h.type == 47 && body.getnext == 0;
  }

  BOOL start(std::string* out = nullptr) {
    agent_test::enableAgent("lecmib", 4);
    AsnObjectIdentifier view{};
    testing::internal::CaptureStdout();
    BOOL ok = SnmpExtensionInit(0, nullptr, &view);
    std::string printed = testing::internal::GetCapturedStdout();
    if (out != nullptr) *out = printed;
    if (ok) {
      EXPECT_EQ(Oid(view.ids, view.ids + view.idLength), kView);
    }
    return ok;
  }
  void putPlconf(const std::string& text) {
    auto dir = machine.root() / "c" / "WINNT" / "system32" / "drivers" / "etc" / "atm";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "plconf", std::ios::binary) << text;
  }

  Answer query(BYTE kind, const Oid& name, const SetValue* value = nullptr) {
    agent_test::Request r(name);
    if (value != nullptr) fillValue(r.vb, *value);
    RFC1157VarBindList list{&r.vb, 1};
    Answer a;
    SnmpExtensionQuery(kind, &list, &a.status, &a.index);
    a.name = r.name();
    a.type = r.vb.value.asnType;
    if (a.type == ASN_OCTETSTRING) {
      a.bytes.assign(reinterpret_cast<const char*>(r.vb.value.asnValue.string.stream),
                     r.vb.value.asnValue.string.length);
    } else {
      a.number = r.vb.value.asnValue.number;
    }
    return a;
  }
  Answer get(const Oid& name) { return query(ASN_RFC1157_GETREQUEST, name); }
  Answer next(const Oid& name) { return query(ASN_RFC1157_GETNEXTREQUEST, name); }
  LONG set(const Oid& name, const SetValue& v) {
    testing::internal::CaptureStdout();
    LONG status = query(ASN_RFC1157_SETREQUEST, name, &v).status;
    lastStdout = testing::internal::GetCapturedStdout();
    return status;
  }
  // One SET of several bindings.
  LONG setAll(const std::vector<std::pair<Oid, SetValue>>& bindings) {
    std::vector<std::unique_ptr<agent_test::Request>> requests;
    std::vector<RFC1157VarBind> list;
    for (const auto& [name, v] : bindings) {
      requests.push_back(std::make_unique<agent_test::Request>(name));
      fillValue(requests.back()->vb, v);
      list.push_back(requests.back()->vb);
    }
    RFC1157VarBindList varbinds{list.data(), static_cast<UINT>(list.size())};
    LONG status = -1;
    AsnInteger index = 0;
    testing::internal::CaptureStdout();
    SnmpExtensionQuery(ASN_RFC1157_SETREQUEST, &varbinds, &status, &index);
    lastStdout = testing::internal::GetCapturedStdout();
    for (std::size_t i = 0; i < list.size(); ++i) requests[i]->vb = list[i];
    return status;
  }
  static Oid statusOf(Oid name) {
    name[13] = LEARPROWSTATUS;
    return name;
  }
  static void fillValue(RFC1157VarBind& vb, const SetValue& value) {
    vb.value.asnType = value.type;
    if (value.type == ASN_OCTETSTRING) {
      auto* bytes = static_cast<BYTE*>(SnmpUtilMemAlloc(value.bytes.size() + 1));
      std::memcpy(bytes, value.bytes.data(), value.bytes.size());
      vb.value.asnValue.string = {bytes, static_cast<UINT>(value.bytes.size()), TRUE};
    } else {
      vb.value.asnValue.number = value.number;
    }
  }
  std::int32_t value(const Oid& name) {
    Answer a = get(name);
    EXPECT_EQ(a.status, 0) << oid_text(name.data(), name.size());
    return a.number;
  }
  std::string text(const Oid& name) {
    Answer a = get(name);
    EXPECT_EQ(a.status, 0) << oid_text(name.data(), name.size());
    return a.bytes;
  }
  // Every instance of the view, by column.
  std::map<Oid, std::vector<Oid>> walk() {
    std::map<Oid, std::vector<Oid>> columns;
    Oid name = kView;
    for (int guard = 0; guard < 1000; ++guard) {
      Answer a = next(name);
      EXPECT_EQ(a.status, 0);
      EXPECT_TRUE(std::lexicographical_compare(name.begin(), name.end(), a.name.begin(),
                                               a.name.end()));
      if (a.status != 0 || a.name == kEndOfView) return columns;
      columns[Oid(a.name.begin(), a.name.begin() + kColumnLength)].push_back(
          Oid(a.name.begin() + kColumnLength, a.name.end()));
      name = a.name;
    }
    ADD_FAILURE() << "walk did not end";
    return columns;
  }
  // The driver's LE-ARP entries of LEC unit u on board b, by MAC.
  std::map<std::vector<std::uint8_t>, std::string> driverArp(int b, int u) {
    return driver.withModel([&](sim::Model& m) {
      std::map<std::vector<std::uint8_t>, std::string> out;
      for (const sim::LeArpEntry& e : m.adapters[b].lec[u].leArp)
        out[{e.mac.begin(), e.mac.end()}] = std::string(e.atm.begin(), e.atm.end());
      return out;
    });
  }
  bool lecEnabled(int b, int u) {
    return driver.withModel([&](sim::Model& m) { return m.adapters[b].lec[u].enabled; });
  }
  int requestsOf(std::uint16_t prim, std::uint16_t type) {
    int count = 0;
    for (const sim::JournalEntry& e : driver.journal()) {
      req_param_t h;
      if (e.device != "kr7140" || e.in.size() < sizeof h) continue;
      std::memcpy(&h, e.in.data(), sizeof h);
      if (h.primitive == prim && h.type == type) ++count;
    }
    return count;
  }
  void minute() { timers.advance(LEC_TIMER_MS); }
  // LEC 0's LE-ARP table gets kAddedLeArp entries more, MACs 00:a0:3e:21:00:xx.
  static constexpr int kAddedLeArp = 60;
  void addLeArpEntries() {
    driver.withModel([](sim::Model& m) {
      auto& table = m.adapters[0].lec[0].leArp;
      for (int i = 0; i < kAddedLeArp; ++i) {
        sim::LeArpEntry e;
        e.mac = {0x00, 0xa0, 0x3e, 0x21, 0x00, static_cast<std::uint8_t>(i)};
        e.atm[19] = static_cast<std::uint8_t>(i);
        e.vci = static_cast<std::uint16_t>(300 + i);
        table.push_back(e);
      }
      return 0;
    });
  }

  std::string lastStdout;
  bool failExactArpRead = false;  // the LE-ARP look-ups with getnext 0 fail
};

TEST(CalderTable, SortedWithoutDuplicates) {
  ASSERT_EQ(std::size(lec_variables), 79u);
  for (const variable& v : lec_variables) {
    EXPECT_EQ(v.name[v.namelen - 1], INDEX_PLACEHOLDER) << v.magic;
    EXPECT_EQ(v.name[kColumnLength - 1], static_cast<UINT>(v.magic));
  }
  agent_test::expectSortedTable(lec_variables);
}

TEST_F(Calder, StartupMapsTheClientInterfaces) {
  std::string printed;
  ASSERT_TRUE(start(&printed));
  EXPECT_NE(printed.find("number of active lec interfaces = 18\n"), std::string::npos);
  EXPECT_EQ(active_lec_interfaces, 18);
  EXPECT_EQ(ifNumber, 4);  // three clients and the loopback
  EXPECT_EQ(lecMapping[0], 2);
  EXPECT_EQ(lecMapping[5], 3);
  EXPECT_EQ(lecMapping[17], 4);
  for (int n : {1, 4, 6, 16, 18}) EXPECT_EQ(lecMapping[n], -1) << n;
  std::string log = machine.log();
  for (const char* line :
       {"get_lec_mapping: Corventine ATM client5", "get_lec_mapping: ifindex=3",
        "get_lec_mapping: MS TCP Loopback interface", "get_lec_mapping: active_lec_interfaces=18",
        "Lec Dll:Initialisation successful for LEC MIB."})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(mmtimer::activeTimers(), 1u);
}

TEST_F(Calder, StartupFailsWhenTheWalkFails) {
  agent_test::serveTcp({{2, "Corventine ATM client0"}});  // no entry with ifIndex 1
  EXPECT_FALSE(start());
  EXPECT_NE(machine.log().find("Lec Dll:Initialisation failed for LEC MIB.LEC MIB queries will "
                               "not be supported"),
            std::string::npos);
  EXPECT_EQ(mmtimer::activeTimers(), 0u);
}

TEST_F(Calder, WalkServesEveryMappedClient) {
  ASSERT_TRUE(start());
  auto columns = walk();
  const std::vector<Oid> lecs = {{0}, {5}, {17}};
  // Configuration without its index and local segment columns, status,
  // statistics and server VCCs, all by LEC index.
  std::size_t byLec = 0;
  for (UINT table : {1u, 2u, 4u, 5u}) {
    for (auto& [column, instances] : columns) {
      if (column[11] != table) continue;
      ++byLec;
      EXPECT_EQ(instances, lecs) << oid_text(column.data(), column.size());
    }
  }
  EXPECT_EQ(byLec, 21u + 16u + 7u + 15u);
  EXPECT_EQ(columns.count(col(1, 1)), 0u);
  EXPECT_EQ(columns.count(col(1, 19)), 0u);
  EXPECT_EQ(columns[col(3, 1)], (std::vector<Oid>{{2}, {3}, {4}}));
  // The address tables carry the client's own addresses in their index.
  ASSERT_EQ(columns[col(6, 2)].size(), 3u);
  EXPECT_EQ(columns[col(6, 2)][0].size(), 22u);
  EXPECT_EQ(columns[col(6, 2)][0][1], 20u);
  EXPECT_EQ(columns[col(7, 2)][0], macIndex(0, {0x00, 0xa0, 0x3e, 0x10, 0x00, 0x01}));
  // The driver's LE-ARP entries, in (LEC index, MAC) order; no route descriptors.
  const std::vector<Oid> arp = {macIndex(0, kMac05), macIndex(0, kMac07), macIndex(5, kMac02)};
  for (UINT c : {2u, 3u, 4u, 5u}) EXPECT_EQ(columns[col(9, c)], arp) << c;
  EXPECT_EQ(columns.count(col(9, 1)), 0u);
  EXPECT_EQ(columns.count(col(8, 3)), 0u);
  EXPECT_EQ(columns.count(col(10, 3)), 0u);
}

TEST_F(Calder, ValuesFromTheDriver) {
  ASSERT_TRUE(start());
  const struct {
    Oid name;
    std::int32_t expected;
  } numbers[] = {
      {col(1, 2, {0}), 1},     // row status: operational
      {col(1, 2, {17}), 6},    // pinned in the initial state
      {col(1, 4, {0}), 1},     // automatic configuration
      {col(1, 5, {0}), 2},     // Ethernet
      {col(1, 5, {5}), 3},     // Token Ring
      {col(1, 6, {5}), 3},     // frame size code plus one
      {col(1, 9, {0}), 120},   // control timeout
      {col(1, 15, {0}), 15},   // forward delay, a 16-bit object
      {col(1, 20, {0}), 1},
      {col(2, 1, {5}), 3},     // ifIndex
      {col(2, 3, {17}), 2},    // lecID is the unit plus one: index 17 is board 1's unit 1
      {col(2, 4, {0}), 7},     // operational
      {col(2, 4, {17}), 1},    // initial
      {col(2, 5, {0}), 1},
      {col(2, 12, {5}), 3},
      {col(3, 1, {4}), 17},    // the LEC index of ifIndex 4
      {col(5, 1, {5}), 3},     // the server VCCs run on the client's interface
      {col(5, 2, {0}), 0},
      {col(5, 3, {0}), 17},    // configuration direct VCI
      {col(5, 6, {0}), 33},    // control direct VCI
  };
  for (const auto& c : numbers)
    EXPECT_EQ(value(c.name), c.expected) << oid_text(c.name.data(), c.name.size());
  EXPECT_EQ(get(col(4, 5, {0})).type, ASN_RFC1155_COUNTER);
  EXPECT_EQ(text(col(1, 3, {0})), " ");
  EXPECT_EQ(text(col(1, 7, {0})), "engineering");
  EXPECT_EQ(text(col(2, 14, {5})), "sales");
  std::string lesAddress = text(col(1, 8, {0}));
  ASSERT_EQ(lesAddress.size(), 20u);
  EXPECT_EQ(static_cast<std::uint8_t>(lesAddress[19]), 0x40);
  EXPECT_EQ(text(col(9, 2, macIndex(0, kMac07))), atmBytes(0x07));
  EXPECT_EQ(value(col(9, 3, macIndex(0, kMac05))), 1);  // remote
  EXPECT_EQ(value(col(9, 4, macIndex(0, kMac05))), 3);
  EXPECT_EQ(value(col(9, 4, macIndex(0, kMac07))), 2);
  EXPECT_EQ(value(col(9, 5, macIndex(5, kMac02))), 1);
  // The address status follows the client's state: 2 in the initial state.
  Answer first = next(col(6, 2));
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.name[kColumnLength], 0u);
  Answer last = next(col(6, 2, {16}));
  EXPECT_EQ(last.name[kColumnLength], 17u);
  EXPECT_EQ(last.number, 2);

  // Instances that do not exist.
  for (const Oid& missing : {col(2, 1, {1}), col(2, 1), col(1, 1, {0}), col(3, 1, {1}),
                             col(9, 2, macIndex(0, kMac02))})
    EXPECT_EQ(get(missing).status, SNMP_ERRORSTATUS_NOSUCHNAME)
        << oid_text(missing.data(), missing.size());
}

TEST_F(Calder, DriverFailuresAreGenErr) {
  ASSERT_TRUE(start());
  const struct {
    std::uint16_t type;
    Oid name;
    bool getNext;
  } cases[] = {
      {39, col(2, 4, {0}), false},  // state
      {10, col(1, 9, {0}), false},  // a 32-bit object
      {5, col(1, 7, {5}), false},   // the configured name
      {46, col(6, 2), true},        // the address that indexes the table
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(oid_text(c.name.data(), c.name.size()));
    driver.addFault({0x17, c.type, 1, true, 0});
    Answer a = c.getNext ? next(c.name) : get(c.name);
    EXPECT_TRUE(sim_test::faultsSpent(driver));
    EXPECT_EQ(a.status, SNMP_ERRORSTATUS_GENERR);
    EXPECT_EQ(a.index, 1);
  }
  // Every column answers from the walk's reply: no entry is looked up again.
  failExactArpRead = true;
  for (UINT column : {2u, 3u, 4u, 5u})
    EXPECT_EQ(get(col(9, column, macIndex(0, kMac05))).status, 0) << column;
  failExactArpRead = false;
  // The walk failing at once is the end of the table, not an error.
  driver.addFault({0x17, 47, 1, true, 0});
  EXPECT_EQ(get(col(9, 2, macIndex(0, kMac05))).status, SNMP_ERRORSTATUS_NOSUCHNAME);
  EXPECT_NE(machine.log().find("Lec Dll:Query failed for oid:"), std::string::npos);
}

TEST_F(Calder, WalkEndsWhenTheDriverRepeatsAnEntry) {
  ASSERT_TRUE(start());
  // Answered unchanged: the driver names the entry it was asked about.
  driver.addFault({0x17, 47, 100, false, 0});
  Answer a = next(col(9, 2));
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.name, col(9, 2, macIndex(0, {0, 0, 0, 0, 0, 0})));
  EXPECT_LE(requestsOf(0x17, 47), 2);
}

TEST_F(Calder, LeArpSetCreatesAndDestroysEntries) {
  ASSERT_TRUE(start());
  const Oid address = col(9, 2, macIndex(5, kNewMac));
  const Oid status = col(9, 5, macIndex(5, kNewMac));
  EXPECT_EQ(set(address, octets(atmBytes(0x09))), 0);
  EXPECT_FALSE(leArpTable[5].empty());  // pending until its status is set
  EXPECT_EQ(driverArp(0, 5).count(kNewMac), 0u);
  EXPECT_EQ(set(status, integer(4)), 0);
  EXPECT_TRUE(leArpTable[5].empty());
  EXPECT_EQ(driverArp(0, 5)[kNewMac], atmBytes(0x09));
  EXPECT_EQ(text(address), atmBytes(0x09));

  // A second createAndGo names a row that exists: refused, and the entry
  // keeps its address.
  EXPECT_EQ(set(status, integer(4)), SNMP_ERRORSTATUS_INCONSISTENTVALUE);
  EXPECT_EQ(driverArp(0, 5)[kNewMac], atmBytes(0x09));
  EXPECT_TRUE(leArpTable[5].empty());

  // Destroy takes the entry out of the driver.
  EXPECT_EQ(set(status, integer(6)), 0);
  EXPECT_EQ(driverArp(0, 5).count(kNewMac), 0u);
  EXPECT_EQ(get(address).status, SNMP_ERRORSTATUS_NOSUCHNAME);
  // Destroying an entry the driver does not have is refused and leaves no row.
  EXPECT_EQ(set(status, integer(6)), SNMP_ERRORSTATUS_NOSUCHNAME);
  EXPECT_TRUE(leArpTable[5].empty());
  // An existing entry of LEC index 0 goes with one SET.
  EXPECT_EQ(set(col(9, 5, macIndex(0, kMac07)), integer(6)), 0);
  EXPECT_EQ(driverArp(0, 0).count(kMac07), 0u);
  EXPECT_EQ(driverArp(0, 0).count(kMac05), 1u);
}

TEST_F(Calder, LeArpSetRefusals) {
  ASSERT_TRUE(start());
  const struct {
    const char* name;
    Oid oid;
    SetValue value;
    LONG expected;
  } cases[] = {
      {"row status 7", col(9, 5, macIndex(0, kNewMac)), integer(7), SNMP_ERRORSTATUS_BADVALUE},
      {"row status 0", col(9, 5, macIndex(0, kNewMac)), integer(0), SNMP_ERRORSTATUS_BADVALUE},
      {"entry type 0", col(9, 4, macIndex(0, kNewMac)), integer(0), SNMP_ERRORSTATUS_BADVALUE},
      {"entry type 6", col(9, 4, macIndex(0, kNewMac)), integer(6), SNMP_ERRORSTATUS_BADVALUE},
      {"19-byte address", col(9, 2, macIndex(0, kNewMac)), octets(std::string(19, 'a')),
       SNMP_ERRORSTATUS_NOSUCHNAME},
      {"address as a number", col(9, 2, macIndex(0, kNewMac)), integer(1),
       SNMP_ERRORSTATUS_NOSUCHNAME},
      {"status as a string", col(9, 5, macIndex(0, kNewMac)), octets("x"),
       SNMP_ERRORSTATUS_NOSUCHNAME},
      // Indexes 128 to 255 would name links 8 to 15, which the driver cannot have.
      {"LEC index 128", col(9, 5, macIndex(128, kNewMac)), integer(4),
       SNMP_ERRORSTATUS_NOSUCHNAME},
      {"LEC index 255", col(9, 2, macIndex(255, kNewMac)), octets(std::string(20, 'a')),
       SNMP_ERRORSTATUS_NOSUCHNAME},
      {"LEC index 256", col(9, 5, macIndex(256, kNewMac)), integer(4),
       SNMP_ERRORSTATUS_NOSUCHNAME},
      {"MAC byte 256", col(9, 5, {0, 2, 0, 0, 0, 0, 256}), integer(4),
       SNMP_ERRORSTATUS_NOSUCHNAME},
      {"short name", col(9, 5, {0, 2, 0, 0, 0, 0}), integer(4), SNMP_ERRORSTATUS_NOSUCHNAME},
      {"read-only column", col(9, 3, macIndex(0, kMac05)), integer(1),
       SNMP_ERRORSTATUS_NOSUCHNAME},
      {"index column", col(9, 1, macIndex(0, kMac05)), octets("abcdef"),
       SNMP_ERRORSTATUS_NOSUCHNAME},
      {"configuration column", col(1, 2, {0}), integer(1), SNMP_ERRORSTATUS_NOSUCHNAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(set(c.oid, c.value), c.expected);
  }
  EXPECT_EQ(requestsOf(0x18, 1), 0);
  set(col(9, 3, macIndex(0, kMac05)), integer(1));
  EXPECT_EQ(lastStdout, "no access\n");

  // The driver refusing a creation is genErr; the row stays pending.
  ASSERT_EQ(set(col(9, 2, macIndex(17, kNewMac)), octets(atmBytes(0x11))), 0);
  driver.addFault({0x18, 1, 1, true, 0});
  EXPECT_EQ(set(col(9, 5, macIndex(17, kNewMac)), integer(1)), SNMP_ERRORSTATUS_GENERR);
  EXPECT_TRUE(sim_test::faultsSpent(driver));
  EXPECT_FALSE(leArpTable[17].empty());
  EXPECT_EQ(set(col(9, 5, macIndex(17, kNewMac)), integer(1)), 0);
  EXPECT_TRUE(leArpTable[17].empty());
  EXPECT_EQ(driverArp(1, 1)[kNewMac], atmBytes(0x11));
  // The highest index a driver can have (link 7, unit 15) is asked of it.
  const int sent = requestsOf(0x18, 1);
  ASSERT_EQ(set(col(9, 2, macIndex(127, kNewMac)), octets(atmBytes(1))), 0);
  set(col(9, 5, macIndex(127, kNewMac)), integer(4));
  EXPECT_EQ(requestsOf(0x18, 1), sent + 1);
}

TEST_F(Calder, RefusedLeArpSetsLeaveNoPendingRow) {
  ASSERT_TRUE(start());
  const Oid status = col(9, 5, macIndex(5, kNewMac));
  const struct {
    const char* name;
    Oid oid;
    SetValue value;
    LONG expected;
    bool driverRefuses = false;
  } cases[] = {
      {"row status 7", status, integer(7), SNMP_ERRORSTATUS_BADVALUE},
      {"entry type 0", col(9, 4, macIndex(5, kNewMac)), integer(0), SNMP_ERRORSTATUS_BADVALUE},
      {"19-byte address", col(9, 2, macIndex(5, kNewMac)), octets(std::string(19, 'a')),
       SNMP_ERRORSTATUS_NOSUCHNAME},
      {"status as a string", status, octets("x"), SNMP_ERRORSTATUS_NOSUCHNAME},
      {"destroy of an absent entry", status, integer(6), SNMP_ERRORSTATUS_NOSUCHNAME},
      {"creation without an address", status, integer(4), SNMP_ERRORSTATUS_INCONSISTENTVALUE},
      {"active without an address", status, integer(1), SNMP_ERRORSTATUS_INCONSISTENTVALUE},
      {"entry type other than made", col(9, 4, macIndex(5, kNewMac)), integer(4),
       SNMP_ERRORSTATUS_INCONSISTENTVALUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.driverRefuses) driver.addFault({0x18, 1, 1, true, 0});
    EXPECT_EQ(set(c.oid, c.value), c.expected);
    EXPECT_TRUE(sim_test::faultsSpent(driver));
    EXPECT_EQ(pending_learp_rows(), 0u);
  }

  // A row that an earlier SET built survives a refused one with its address.
  ASSERT_EQ(set(col(9, 2, macIndex(5, kNewMac)), octets(atmBytes(0x0b))), 0);
  EXPECT_EQ(set(status, integer(7)), SNMP_ERRORSTATUS_BADVALUE);
  driver.addFault({0x18, 1, 1, true, 0});
  EXPECT_EQ(set(status, integer(4)), SNMP_ERRORSTATUS_GENERR);
  EXPECT_TRUE(sim_test::faultsSpent(driver));
  EXPECT_EQ(pending_learp_rows(), 1u);
  EXPECT_EQ(set(status, integer(4)), 0);
  EXPECT_EQ(driverArp(0, 5)[kNewMac], atmBytes(0x0b));
  EXPECT_EQ(pending_learp_rows(), 0u);
}

TEST_F(Calder, PendingLeArpRowsAreBounded) {
  ASSERT_TRUE(start());
  auto address = [](std::size_t i) {
    return col(9, 2, macIndex(i % MAX_LECS, {2, 0, 0, 0, static_cast<std::uint8_t>(i / MAX_LECS),
                                             static_cast<std::uint8_t>(i % MAX_LECS)}));
  };
  for (std::size_t i = 0; i < MAX_PENDING_LEARP_ROWS; ++i)
    ASSERT_EQ(set(address(i), octets(atmBytes(1))), 0) << i;
  EXPECT_EQ(set(address(MAX_PENDING_LEARP_ROWS), octets(atmBytes(1))),
            SNMP_ERRORSTATUS_RESOURCEUNAVAILABLE);
  EXPECT_NE(machine.log().find("rows wait for their status already"), std::string::npos);
  EXPECT_EQ(pending_learp_rows(), MAX_PENDING_LEARP_ROWS);
  // A whole creation needs no pending row.
  const Oid whole = col(9, 2, macIndex(5, kOtherMac));
  EXPECT_EQ(setAll({{whole, octets(atmBytes(3))}, {statusOf(whole), integer(4)}}), 0);
  // Rows already pending still take SETs, and a completed one (of a client
  // that runs) makes room.
  EXPECT_EQ(set(address(5), octets(atmBytes(2))), 0);
  EXPECT_EQ(set(statusOf(address(5)), integer(4)), 0);
  EXPECT_EQ(set(address(MAX_PENDING_LEARP_ROWS), octets(atmBytes(1))), 0);
  // A pending row destroyed makes room too.
  EXPECT_EQ(set(statusOf(address(6)), integer(6)), 0);
  EXPECT_EQ(pending_learp_rows(), MAX_PENDING_LEARP_ROWS - 1);
}


TEST_F(Calder, TimerFollowsTheAdminStatus) {
  putPlconf("[Adapter0\r\n\t[LEC5\r\n\t\tEnabled = 1\r\n\t\tMfs = 3\r\n\t\tLecs = 0\r\n"
            "\t\tElanType = 0\r\n\t\tAtmPrefix = 47000580FFE1000000F21A3A4B\r\n"
            "\t\tAtmEsiSel = 00A03E00000100\r\n\t\tElanName = marketing\r\n\t]\r\n]\r\n");
  ASSERT_TRUE(start());
  driver.clearJournal();
  minute();  // nothing changed
  EXPECT_EQ(requestsOf(0x11, 1) + requestsOf(0x11, 2), 0);

  ASSERT_EQ(driver.setAdminStatus("Corventine ATM client5", 2), "");
  minute();
  EXPECT_FALSE(lecEnabled(0, 5));
  EXPECT_EQ(requestsOf(0x11, 2), 1);
  EXPECT_NE(machine.log().find("Lec Dll:Lec successfully made down"), std::string::npos);
  minute();
  EXPECT_EQ(requestsOf(0x11, 2), 1);  // once

  ASSERT_EQ(driver.setAdminStatus("Corventine ATM client5", 1), "");
  minute();
  EXPECT_TRUE(lecEnabled(0, 5));
  EXPECT_EQ(requestsOf(0x11, 1), 1);
  driver.withModel([](sim::Model& m) {
    const sim::Lec& l = m.adapters[0].lec[5];
    EXPECT_EQ(l.elan, "marketing");
    EXPECT_EQ(l.mtu, 3);
    EXPECT_FALSE(l.useLecs);
    EXPECT_EQ(l.server[0], 0x47);
    EXPECT_EQ(l.server[15], 0x3E);
  });
  EXPECT_NE(machine.log().find("Lec Dll:Lec successfully made up"), std::string::npos);
  // The other clients never moved.
  EXPECT_TRUE(lecEnabled(0, 0));
}

TEST_F(Calder, FailedChangesAreRetriedEachMinute) {
  ASSERT_TRUE(start());
  driver.clearJournal();
  // LEC_DISABLE refused twice, then accepted.
  driver.addFault({0x11, 2, 2, true, 0});
  ASSERT_EQ(driver.setAdminStatus("Corventine ATM client0", 2), "");
  minute();
  minute();
  EXPECT_TRUE(lecEnabled(0, 0));
  EXPECT_EQ(machine.log().find("made down"), std::string::npos);
  minute();
  EXPECT_TRUE(sim_test::faultsSpent(driver));
  EXPECT_FALSE(lecEnabled(0, 0));
  EXPECT_EQ(requestsOf(0x11, 2), 3);
  minute();
  EXPECT_EQ(requestsOf(0x11, 2), 3);

  // Up without a configuration section: nothing is sent, and it is tried
  // again once the section is there.
  ASSERT_EQ(driver.setAdminStatus("Corventine ATM client0", 1), "");
  minute();
  EXPECT_EQ(requestsOf(0x11, 1), 0);
  putPlconf("[Adapter0\r\n\t[LEC0\r\n\t\tEnabled = 1\r\n\t\tMfs = 1\r\n\t]\r\n]\r\n");
  minute();
  EXPECT_EQ(requestsOf(0x11, 1), 1);
  EXPECT_TRUE(lecEnabled(0, 0));
}

// A change the driver refuses, with a failed call or with a refusal in its
// answer's resp_status, made nothing: it is not logged as made, the client
// stays as it was, and the next minute tries it again. (One fixture a case:
// the log writes a line repeated within a second once.)
struct DriverRefusal {
  const char* name;
  bool failCall;
  std::uint16_t status;
};
void PrintTo(const DriverRefusal& r, std::ostream* os) { *os << r.name; }
class CalderRefusal : public Calder, public ::testing::WithParamInterface<DriverRefusal> {};

TEST_P(CalderRefusal, AChangeTheDriverRefusesIsNotLoggedAsMadeAndIsTriedAgain) {
  putPlconf("[Adapter0\r\n\t[LEC0\r\n\t\tEnabled = 1\r\n\t\tMfs = 1\r\n\t]\r\n]\r\n");
  ASSERT_TRUE(start());
  for (const int admin : {2, 1}) {
    SCOPED_TRACE(admin == 2 ? "down" : "up");
    const std::uint16_t type = admin == 2 ? 2 : 1;  // LEC_DISABLE, LEC_INIT
    const std::string made = admin == 2 ? "Lec Dll:Lec successfully made down" : "Lec Dll:Lec successfully made up";
    driver.clearJournal();
    driver.addFault({0x11, type, 1, GetParam().failCall, GetParam().status});
    ASSERT_EQ(driver.setAdminStatus("Corventine ATM client0", admin), "");
    minute();
    EXPECT_TRUE(sim_test::faultsSpent(driver));
    EXPECT_EQ(lecEnabled(0, 0), admin == 2);  // as it was
    EXPECT_EQ(machine.log().find(made), std::string::npos) << machine.log();
    minute();
    EXPECT_EQ(lecEnabled(0, 0), admin == 1);
    EXPECT_NE(machine.log().find(made), std::string::npos) << machine.log();
    EXPECT_EQ(requestsOf(0x11, type), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, CalderRefusal,
                         ::testing::Values(DriverRefusal{"TheCallFails", true, 0},
                                           DriverRefusal{"LecNotEnabled", false, 124},
                                           DriverRefusal{"LecParameterError", false, 125}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Calder, FailedTimerWalkChangesNothing) {
  ASSERT_TRUE(start());
  driver.clearJournal();
  ASSERT_EQ(driver.setAdminStatus("Corventine ATM client17", 2), "");
  agent_test::serveTcp({{4, "Corventine ATM client17", 2}});  // fails before ifIndex 1
  minute();
  EXPECT_EQ(requestsOf(0x11, 2), 0);
  // A walk without the client's interface gives it no status: it keeps its own.
  agent_test::serveTcp({{2, "Corventine ATM client0"}, {1, "lo"}});
  minute();
  EXPECT_EQ(requestsOf(0x11, 2), 0);
  EXPECT_EQ(laststatus[17], 1);
  win32::registerDevice("Tcp", [this](DWORD code, const std::vector<std::uint8_t>& in,
                                      DWORD outSize, std::vector<std::uint8_t>& out) {
    return driver.tcpRequest(code, in, outSize, out);
  });
  minute();
  EXPECT_EQ(requestsOf(0x11, 2), 1);
  EXPECT_FALSE(lecEnabled(1, 1));
}
}  // namespace

namespace {
// A walk of the LE-ARP table within one SNMP request reads the driver's
// table once: each search stops at the first entry past the name asked, and
// the entries read serve the later searches (it used to read the whole
// table for every value).
// The memo's clock in these tests, stepped by hand.
std::chrono::steady_clock::time_point memoNow;
std::chrono::steady_clock::time_point memoClock() { return memoNow; }

// Requests on the memo's clock, stepped by hand, over LEC 0 with
// kAddedLeArp entries more.
class CalderSteppedMemo : public Calder {
 protected:
  void SetUp() override {
    addLeArpEntries();
    ASSERT_TRUE(start());
    memo::setClock(memoClock);
  }
  void TearDown() override { memo::setClock(nullptr); }
  // A new request, ms after the first.
  void at(int ms) {
    memoNow = t0 + std::chrono::milliseconds(ms);
    memo::beginRequest(++request);
  }
  void setDriverAtm(const std::vector<std::uint8_t>& mac, std::uint8_t byte) {
    driver.withModel([&](sim::Model& m) {
      sim::Mac key;
      std::copy(mac.begin(), mac.end(), key.begin());
      m.adapters[0].lec[0].leArp.find(key)->atm[19] = byte;
      return 0;
    });
  }
  // The last byte of an entry's ATM address, as column 2 answers it.
  std::uint8_t atmLast(const Oid& name) {
    const std::string atm = text(name);
    return atm.size() == 20 ? static_cast<std::uint8_t>(atm[19]) : std::uint8_t{0xEE};
  }
  const std::chrono::steady_clock::time_point t0 =
      std::chrono::steady_clock::now() + std::chrono::hours(1);
  DWORD request = 0;
  const std::vector<std::uint8_t> lastOfLec0 = {0x00, 0xa0, 0x3e, 0x21, 0x00, kAddedLeArp - 1};
  const Oid first = col(9, 2, macIndex(0, kMac05)), last = col(9, 2, macIndex(0, lastOfLec0));
};

// A walk of the LE-ARP table reads each driver entry once: its columns all
// answer from the walk's reply, and a walk whose requests each come in a
// memo scope of their own (a manager asking once a second) goes on from
// where the last answer left the driver's walk instead of from its start.
TEST_F(Calder, AWalkOfTheLeArpTableReadsTheDriversTableOnce) {
  addLeArpEntries();
  ASSERT_TRUE(start());
  int reads = 0;  // the driver's LE-ARP look-ups, getnext 1 or 0
  win32::registerDevice("kr7140", [this, &reads](DWORD code, const std::vector<std::uint8_t>& in,
                                                 DWORD outSize, std::vector<std::uint8_t>& out) {
    req_param_t h;
    if (in.size() >= sizeof h + sizeof(learpentry)) {
      std::memcpy(&h, in.data(), sizeof h);
      reads += h.primitive == 0x17 && h.type == 47;
    }
    return driver.request(code, in, outSize, out);
  });
  memoNow = std::chrono::steady_clock::now();
  memo::setClock(memoClock);
  const int entries = kAddedLeArp + 3;  // and the scenario's own
  const struct {
    const char* name;
    int stepMs;  // each request so long after the one before (0: one request)
    int atMost;  // driver reads for the walk of 4 columns
  } cases[] = {
      {"one request", 0, entries + 2},
      {"a request a second", memo::kLifetimeMs, 4 * entries + 8},
      // A column in 0.63 s: the third column reads the entries again, the
      // second and fourth take the reads of the column before.
      {"a request every 10 ms", 10, 2 * entries + 6},
  };
  DWORD request = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    memoNow += std::chrono::seconds(10);
    memo::beginRequest(++request);
    reads = 0;
    const Oid table = col(9, 1);
    std::map<UINT, int> perColumn;
    std::map<UINT, std::map<Oid, std::int32_t>> values;
    Oid name = Oid(table.begin(), table.end() - 1);
    for (int guard = 0; guard < 1000; ++guard) {
      if (c.stepMs > 0) {
        memoNow += std::chrono::milliseconds(c.stepMs);
        memo::beginRequest(++request);
      }
      Answer a = next(name);
      ASSERT_EQ(a.status, 0);
      if (a.name.size() < kColumnLength || !std::equal(table.begin(), table.end() - 1, a.name.begin()))
        break;
      const UINT column = a.name[kColumnLength - 1];
      ++perColumn[column];
      if (column != 2) values[column][Oid(a.name.begin() + kColumnLength, a.name.end())] = a.number;
      name = a.name;
    }
    for (UINT column : {2u, 3u, 4u, 5u}) EXPECT_EQ(perColumn[column], entries) << column;
    // The scenario's MAC 05 is a remote entry, MAC 07 a local one.
    EXPECT_EQ(values[3][macIndex(0, kMac05)], 1);
    EXPECT_EQ(values[4][macIndex(0, kMac05)], 3);
    EXPECT_EQ(values[4][macIndex(0, kMac07)], 2);
    EXPECT_EQ(values[5][macIndex(0, kMac07)], 1);
    EXPECT_LE(reads, c.atMost);
  }
  memo::setClock(nullptr);
}

// An LE-ARP entry read for one request serves those begun within a second
// of its read, and no later ones: a walk whose first entries are too old
// reads them again and keeps the rest. A SET makes the next request read
// the driver afresh.
TEST_F(CalderSteppedMemo, AnEntryServesTheRequestsWithinASecondOfItsReadUntilASet) {
  at(0);
  const std::uint8_t firstRead = atmLast(first);  // the walk read to LEC 0's first entry
  at(500);
  const std::uint8_t lastRead = atmLast(last);  // and on to its last
  setDriverAtm(kMac05, 0x99);
  setDriverAtm(lastOfLec0, 0x99);
  at(1200);
  EXPECT_EQ(atmLast(last), lastRead) << "read 0.7 s before the request";
  EXPECT_EQ(atmLast(first), 0x99) << "read 1.2 s before the request";
  at(1600);
  EXPECT_EQ(atmLast(last), 0x99) << "read 1.1 s before the request";
  EXPECT_NE(firstRead, 0x99);
  EXPECT_NE(lastRead, 0x99);

  at(1700);
  EXPECT_EQ(atmLast(first), 0x99);
  setDriverAtm(kMac05, 0x77);
  ASSERT_EQ(set(col(9, 2, macIndex(0, kMac07)), octets(atmBytes(7))), 0);
  at(1710);
  EXPECT_EQ(atmLast(first), 0x77) << "after a SET";
}

// An entry the memo answered from an earlier read counts from that read:
// here the walk reads LEC 0's last entry at 0 s, begins again from LEC 0 at
// 0.5 s and takes that entry from the memo, and at 1.2 s reads it afresh.
TEST_F(CalderSteppedMemo, AnEntryTheMemoAnsweredCountsFromTheDriversRead) {
  at(-2000);
  ASSERT_EQ(get(last).status, 0);  // the walk reads LEC 0 to its last entry
  at(0);
  ASSERT_EQ(get(last).status, 0);  // begun at the entry before: the last read at 0 s
  at(500);
  ASSERT_EQ(get(first).status, 0);  // from LEC 0 again
  ASSERT_EQ(get(last).status, 0);   // the last from the memo's read at 0 s
  setDriverAtm(lastOfLec0, 0x99);
  at(1200);
  EXPECT_EQ(atmLast(last), 0x99);
}

// A failed read ends the walk as the table's end does, and like an entry
// that end serves the requests begun within a second of it only: a driver
// that failed once shows its entries again a second later.
TEST_F(CalderSteppedMemo, AWalkEndedByAFailedReadIsReadAgainASecondLater) {
  at(0);
  driver.addFault({0x17, 47, 1, true, 0});
  EXPECT_NE(next(col(9, 2)).name, first);  // the walk ends at once
  at(500);
  EXPECT_NE(next(col(9, 2)).name, first);
  at(1000);
  EXPECT_EQ(next(col(9, 2)).name, first);
}

// A walk that begins where the scope before left the driver's walk answers
// every name as a walk from LEC 0 does: names inside, between, below and
// above the entries, partial indexes and sub-identifiers past a byte.
TEST_F(Calder, AWalkBegunWhereTheLastScopeLeftItAnswersAsAWalkFromTheStart) {
  addLeArpEntries();
  ASSERT_TRUE(start());
  memoNow = std::chrono::steady_clock::now();
  memo::setClock(memoClock);
  const std::vector<std::uint8_t> lastOfLec0 = {0x00, 0xa0, 0x3e, 0x21, 0x00, kAddedLeArp - 1};
  const struct {
    const char* name;
    Oid asked;
  } probes[] = {
      {"1 the column", col(9, 3)},
      {"2 an entry", col(9, 3, macIndex(0, kMac05))},
      {"3 between two entries", col(9, 3, macIndex(0, {0x00, 0xa0, 0x3e, 0x20, 0x00, 0x06}))},
      {"4 a partial index", col(9, 4, {0, 0x00, 0xa0, 0x3e, 0x21})},
      {"5 the client alone", col(9, 3, {5})},
      {"6 LEC 0's last entry", col(9, 2, macIndex(0, lastOfLec0))},
      {"7 the table's last entry", col(9, 3, macIndex(5, kMac02))},
      {"8 the last column's last entry", col(9, 5, macIndex(5, kMac02))},
      {"9 a MAC byte past 255", col(9, 3, {0, 0x00, 0xa0, 0x3e, 0x20, 0x00, 300})},
      {"10 below every entry", col(9, 3, macIndex(0, {0, 0, 0, 0, 0, 0}))},
  };
  DWORD request = 0;
  for (const auto& p : probes)
    for (bool exact : {false, true}) {
      SCOPED_TRACE(std::string(p.name) + (exact ? " GET" : " GETNEXT"));
      auto ask = [&] { return exact ? get(p.asked) : next(p.asked); };
      memoNow += std::chrono::seconds(10);  // the memo has gone quiet: live reads
      const Answer live = ask();
      memoNow += std::chrono::seconds(10);
      memo::beginRequest(++request);
      for (Oid name = col(9, 2);;) {  // this scope reads the whole driver walk
        Answer a = next(name);
        if (a.status != 0 || a.name.size() < kColumnLength || a.name[kColumnLength - 1] != 2) break;
        name = a.name;
      }
      memoNow += std::chrono::milliseconds(memo::kLifetimeMs);
      memo::beginRequest(++request);
      const Answer begunLater = ask();
      EXPECT_EQ(begunLater.status, live.status);
      EXPECT_EQ(begunLater.name, live.name);
      EXPECT_EQ(begunLater.number, live.number);
      EXPECT_EQ(begunLater.bytes, live.bytes);
      // The same scope asked for the table's start again.
      EXPECT_EQ(next(col(9, 2)).name, col(9, 2, macIndex(0, kMac05)));
    }
  memo::setClock(nullptr);
}
// Rows left pending go once no SET has changed them for
// LEARP_PENDING_SECONDS; one changed since stays.
TEST_F(CalderSteppedMemo, PendingLeArpRowsExpire) {
  at(0);
  const Oid left = col(9, 2, macIndex(5, kNewMac)), kept = col(9, 2, macIndex(5, kOtherMac));
  ASSERT_EQ(set(left, octets(atmBytes(1))), 0);
  ASSERT_EQ(set(kept, octets(atmBytes(2))), 0);
  at(LEARP_PENDING_SECONDS * 1000 - 1000);
  ASSERT_EQ(set(statusOf(kept), integer(5)), 0);
  EXPECT_EQ(pending_learp_rows(), 2u);
  at(LEARP_PENDING_SECONDS * 1000);
  expire_learp_rows();
  EXPECT_EQ(pending_learp_rows(), 1u);
  EXPECT_EQ(set(statusOf(left), integer(1)), SNMP_ERRORSTATUS_INCONSISTENTVALUE);  // no address now
  EXPECT_EQ(set(statusOf(kept), integer(1)), 0);
  EXPECT_EQ(driverArp(0, 5)[kOtherMac], atmBytes(2));
}
}  // namespace
