// Dunmore against an in-process driver and interface table: start-up, the
// configuration and TC rows, the VC walk over bridged and routed PVCs with
// their encapsulations, the AAL5 counters, failures and a whole walk.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include "agents/atm/atmvars.h"
#include "agents/common/test_support.h"

extern "C" BOOL SnmpExtensionInit(DWORD, HANDLE*, AsnObjectIdentifier*);
extern "C" BOOL SnmpExtensionQuery(BYTE, RFC1157VarBindList*, AsnInteger*, AsnInteger*);

namespace {
using Oid = std::vector<UINT>;
const Oid kView = {1, 3, 6, 1, 2, 1, 37, 1};
const Oid kEndOfView = {1, 3, 6, 1, 2, 1, 37, 2};
Oid conf(UINT c) { return {1, 3, 6, 1, 2, 1, 37, 1, 2, 1, c}; }
Oid tc(UINT c) { return {1, 3, 6, 1, 2, 1, 37, 1, 4, 1, c}; }
Oid vcl(UINT c) { return {1, 3, 6, 1, 2, 1, 37, 1, 7, 1, c}; }
Oid aal5(UINT c) { return {1, 3, 6, 1, 2, 1, 37, 1, 12, 1, c}; }
Oid operator+(Oid a, const Oid& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What one link of the fake driver holds.
struct Link {
  sigAtmMib_s mib{};
  std::uint16_t mibStatus = DAI_SUCCESS;
  suni_stats suni{};
  std::map<int, std::vector<std::uint16_t>> bridged;  // LEC unit -> VCIs
  std::map<int, std::uint8_t> lanType;                // LEC unit -> driver LAN type (1 ethernet)
  std::vector<std::uint16_t> routed;
  std::map<int, std::uint32_t> crc, pte, ofl;  // VCI -> counter
};

// An in-process kr7140 over a map of links; kinds in `failing` fail the call.
class Driver {
 public:
  std::map<int, Link> links;
  std::set<std::pair<int, int>> failing;
  std::vector<req_param_t> sent;

  Driver() {
    win32::registerDevice("kr7140", [this](DWORD, const std::vector<std::uint8_t>& in, DWORD,
                                           std::vector<std::uint8_t>& out) {
      out = in;
      return answer(out);
    });
  }
  ~Driver() { win32::registerDevice("kr7140", {}); }

 private:
  bool answer(std::vector<std::uint8_t>& r) {
    req_param_t h;
    std::memcpy(&h, r.data(), sizeof h);
    sent.push_back(h);
    if (failing.count({h.primitive, h.type}) || !links.count(h.link)) return false;
    Link& l = links[h.link];
    std::uint8_t* body = r.data() + 16;
    h.resp_status = DAI_SUCCESS;
    auto rows = [&](const std::vector<std::uint16_t>& vcis, std::size_t rowSize,
                    std::size_t vciAt) {
      if (h.nrows == 0 || r.size() == 16) {
        h.nrows = static_cast<std::uint16_t>(vcis.size());
        return;
      }
      for (std::size_t i = 0; i < h.nrows && i < vcis.size(); ++i)
        std::memcpy(body + i * rowSize + vciAt, &vcis[i], 2);
    };
    switch (h.primitive << 8 | h.type) {
      case 0x210B:
        h.resp_status = l.mibStatus;
        std::memcpy(r.data() + 24, &l.mib, sizeof l.mib);
        break;
      case 0x8104:
        std::memcpy(body, &l.suni, sizeof l.suni);
        break;
      case 0x1405:
      case 0x1406:
        rows(l.bridged[h.unit], sizeof(brdg_pvc_tbl), 6);
        break;
      case 0x4205:
      case 0x4206:
        rows(l.routed, sizeof(ip_pvc_tbl), 4);
        break;
      case 0x1702:
        if (!l.lanType.count(h.unit)) return false;
        body[0] = l.lanType[h.unit];
        break;
      case 0x8107:
      case 0x8108:
      case 0x8109: {
        auto& m = h.type == 7 ? l.crc : h.type == 8 ? l.pte : l.ofl;
        for (auto [vci, v] : m) std::memcpy(body + 4 * vci, &v, 4);
        break;
      }
      default:
        return false;
    }
    std::memcpy(r.data(), &h, sizeof h);
    return true;
  }
};

using Rows = std::vector<std::pair<Oid, std::int32_t>>;

struct Answer {
  LONG status = -1;
  AsnInteger index = 0;
  Oid name;
  BYTE type = 0;
  std::int32_t number = 0;
  std::string bytes;
};

class Dunmore : public ::testing::Test {
 protected:
  agent_test::Machine machine;
  Driver driver;

  BOOL start(std::vector<agent_test::Interface> table, std::string* out = nullptr) {
    agent_test::serveTcp(std::move(table));
    agent_test::enableAgent("atmmib", 4);
    AsnObjectIdentifier view{};
    testing::internal::CaptureStdout();
    BOOL ok = SnmpExtensionInit(0, nullptr, &view);
    std::string printed = testing::internal::GetCapturedStdout();
    if (out) *out = printed;
    if (ok) {
      EXPECT_EQ(Oid(view.ids, view.ids + view.idLength), kView);
    }
    return ok;
  }
  // The demo-like machine: link 0 is ifIndex 4, link 1 ifIndex 3.
  void startTwoLinks() {
    driver.links[0];
    driver.links[1];
    ASSERT_TRUE(start({{4, "atm0"}, {3, "atm1"}, {2, "Sonetline0"}, {1, "lo"}}));
  }

  Answer query(BYTE kind, const Oid& name) {
    agent_test::Request r(name);
    RFC1157VarBindList list{&r.vb, 1};
    Answer a;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SnmpExtensionQuery(kind, &list, &a.status, &a.index);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    a.name = r.name();
    a.type = r.vb.value.asnType;
    if (a.type == ASN_OCTETSTRING || a.type == ASN_RFC1155_IPADDRESS) {
      a.bytes.assign(reinterpret_cast<const char*>(r.vb.value.asnValue.string.stream),
                     r.vb.value.asnValue.string.length);
    } else {
      a.number = r.vb.value.asnValue.number;
    }
    return a;
  }
  Answer get(const Oid& name) { return query(ASN_RFC1157_GETREQUEST, name); }
  Answer next(const Oid& name) { return query(ASN_RFC1157_GETNEXTREQUEST, name); }

  // GETNEXT from the column until it is left: instance -> value.
  Rows column(const Oid& col) {
    Rows out;
    Oid name = col;
    for (int guard = 0; guard < 100; ++guard) {
      Answer a = next(name);
      EXPECT_EQ(a.status, 0);
      if (a.name.size() < col.size() || !std::equal(col.begin(), col.end(), a.name.begin()))
        return out;
      out.emplace_back(Oid(a.name.begin() + col.size(), a.name.end()), a.number);
      name = a.name;
    }
    ADD_FAILURE() << "column did not end";
    return out;
  }
};

TEST(DunmoreTable, SortedWithoutDuplicates) {
  // Each name ends in its index placeholders and nothing follows them.
  for (const variable& v : Atm_variables) {
    EXPECT_EQ(v.name[v.namelen - 1], INDEX_PLACEHOLDER) << v.magic;
    EXPECT_EQ(v.name[v.namelen], 0u) << v.magic;
  }
  agent_test::expectSortedTable(Atm_variables);
}

TEST_F(Dunmore, StartupNeedsAnAtmInterface) {
  agent_test::enableAgent("atmmib");
  AsnObjectIdentifier view{};
  EXPECT_FALSE(SnmpExtensionInit(0, nullptr, &view));  // no Tcp device
  EXPECT_FALSE(start({{2, "Sonetline0"}, {1, "lo"}}));
  EXPECT_FALSE(start({{2, "atm0"}}));  // the walk fails before ifIndex 1
  EXPECT_NE(machine.log().find(
                "Atm Dll:Initialisation failed for ATM MIB.ATM MIB queries will not be supported"),
            std::string::npos);
  EXPECT_TRUE(start({{2, "atm1"}, {1, "lo"}}));
  EXPECT_NE(machine.log().find("Atm Dll:Initialisation successful for ATM MIB."),
            std::string::npos);
  EXPECT_EQ(atmindex[1], 2);
  EXPECT_EQ(atmindex[0], -1);
  EXPECT_EQ(active_atm_interfaces, 2);
}

TEST_F(Dunmore, InterfaceNumbersNameTheLink) {
  // Only link 1 has an interface, and its ifIndex is beyond the number of
  // entries in the table: it is still served, from link 1.
  driver.links[1].mib.maxvccs = 77;
  ASSERT_TRUE(start({{300, "atm1"}, {1, "lo"}}));
  EXPECT_EQ(get(conf(2) + Oid{300}).number, 77);
  EXPECT_EQ(driver.sent.back().link, 1);
  EXPECT_EQ(next(conf(2)).name, (conf(2) + Oid{300}));
  EXPECT_EQ(next(tc(2) + Oid{300}).name, kEndOfView);
}

TEST_F(Dunmore, ConfigurationRow) {
  sigAtmMib_s& m = driver.links[0].mib;
  m.maxvpcs = 1, m.maxvccs = 1024, m.confvpcs = 0, m.confvccs = 12, m.activevpcbits = 8;
  m.activevccbits = 12, m.ilmivpi = 0, m.ilmivci = 16, m.addr_type = 2;
  for (int i = 0; i < 20; ++i) m.admin_addr[i] = static_cast<std::uint8_t>(0x39 + i);
  m.neighborIPaddr = 0xFE00010A;  // 10.1.0.254 in network order
  std::memset(m.neighborifname, 'p', sizeof m.neighborifname);  // no NUL
  std::string printed;
  ASSERT_TRUE(start({{2, "atm0"}, {1, "lo"}}, &printed));

  const std::int32_t numbers[] = {1, 1024, 0, 12, 8, 12, 0, 16, 2};
  for (UINT c = 1; c <= 9; ++c) {
    Answer a = get(conf(c) + Oid{2});
    EXPECT_EQ(a.status, 0) << c;
    EXPECT_EQ(a.type, ASN_INTEGER) << c;
    EXPECT_EQ(a.number, numbers[c - 1]) << c;
  }
  Answer addr = get(conf(10) + Oid{2});
  EXPECT_EQ(addr.type, ASN_OCTETSTRING);
  EXPECT_EQ(addr.bytes, std::string(reinterpret_cast<char*>(m.admin_addr), 20));
  Answer ip = get(conf(11) + Oid{2});
  EXPECT_EQ(ip.type, ASN_RFC1155_IPADDRESS);
  EXPECT_EQ(ip.bytes, std::string("\x0A\x01\x00\xFE", 4));
  EXPECT_EQ(get(conf(12) + Oid{2}).bytes, std::string(32, 'p'));

  // The request the row comes from.
  const req_param_t& h = driver.sent.back();
  EXPECT_EQ(h.primitive, 0x21);
  EXPECT_EQ(h.type, 11);
  EXPECT_EQ(h.size, 116);
  EXPECT_EQ(h.sizeInOut, 24);

  EXPECT_EQ(get(conf(1)).status, SNMP_ERRORSTATUS_NOSUCHNAME);              // no index
  EXPECT_EQ(get(conf(1) + Oid{3}).status, SNMP_ERRORSTATUS_NOSUCHNAME);     // no such link
  EXPECT_EQ(next(conf(12) + Oid{2}).name, tc(1) + Oid{2});                  // on to the TC table
}

TEST_F(Dunmore, AddressTypes) {
  driver.links[0];
  ASSERT_TRUE(start({{2, "atm0"}, {1, "lo"}}));
  const std::pair<std::uint32_t, std::int32_t> cases[] = {{0, 4}, {1, 3}, {2, 2}, {9, 1}, {5, 4}};
  for (auto [driverType, mib] : cases) {
    driver.links[0].mib.addr_type = driverType;
    EXPECT_EQ(get(conf(9) + Oid{2}).number, mib) << driverType;
  }
}

TEST_F(Dunmore, NotServicedConfigurationIsGenErr) {
  driver.links[0].mibStatus = REQ_NOT_SERVICED;
  ASSERT_TRUE(start({{2, "atm0"}, {1, "lo"}}));
  Answer a = get(conf(1) + Oid{2});
  EXPECT_EQ(a.status, SNMP_ERRORSTATUS_GENERR);
  EXPECT_EQ(a.index, 1);
  EXPECT_NE(machine.log().find("Atm Dll:Query failed for oid:1.3.6.1.2.1.37.1.2.1.1.2"),
            std::string::npos);
}

TEST_F(Dunmore, TcSublayer) {
  suni_stats& s = driver.links[0].suni;
  s.sync_to_hunt = 7;
  ASSERT_TRUE(start({{2, "atm0"}, {1, "lo"}}));
  EXPECT_EQ(get(tc(1) + Oid{2}).number, 7);
  EXPECT_EQ(get(tc(2) + Oid{2}).number, 1);  // no alarm
  s.racp_hunt_presync = 1;
  EXPECT_EQ(get(tc(2) + Oid{2}).number, 2);  // LCD failure
  driver.failing.insert({0x81, 4});
  EXPECT_EQ(get(tc(1) + Oid{2}).status, SNMP_ERRORSTATUS_GENERR);
}

TEST_F(Dunmore, VcListEncapsulations) {
  Link& l = driver.links[0];
  l.bridged[0] = {100, 120};
  l.lanType[0] = 1;  // ethernet: bridged 802.3
  l.bridged[3] = {100, 50};
  l.lanType[3] = 2;  // token ring: bridged 802.5
  l.bridged[5] = {60};  // its LAN type cannot be read: no VCs
  l.routed = {90};
  driver.links[1];  // no PVCs at all
  ASSERT_TRUE(start({{4, "atm0"}, {3, "atm1"}, {1, "lo"}}));

    // The same VCI in two units is one instance, with the first unit's value.
  EXPECT_EQ(column(vcl(11)), Rows({{{4, 0, 50}, 3}, {{4, 0, 90}, 1}, {{4, 0, 100}, 2},
                                   {{4, 0, 120}, 2}}));
  const std::pair<UINT, std::int32_t> constants[] = {{3, 1}, {4, 1},    {5, 0},   {6, -1},
                                                     {7, -1}, {8, 3},   {9, 9188}, {10, 9188},
                                                     {13, 1}};
  for (auto [c, v] : constants) EXPECT_EQ(get(vcl(c) + Oid{4, 0, 90}).number, v) << c;
  // The index columns and the cross-connect identifier answer nothing.
  for (UINT c : {1u, 2u, 12u})
    EXPECT_EQ(get(vcl(c) + Oid{4, 0, 90}).status, SNMP_ERRORSTATUS_NOSUCHNAME) << c;
  EXPECT_EQ(next(vcl(1)).name, (vcl(3) + Oid{4, 0, 50}));
  EXPECT_EQ(get(vcl(3) + Oid{3, 0, 90}).status, SNMP_ERRORSTATUS_NOSUCHNAME);  // link 1
  // A SET on a read-write column without a write method is refused.
  EXPECT_EQ(query(ASN_RFC1157_SETREQUEST, vcl(3) + Oid{4, 0, 90}).status,
            SNMP_ERRORSTATUS_NOSUCHNAME);
}

// A GETNEXT or GET from inside a link's instances: the first VCI after the
// request's, wherever in the VCI range it falls.
TEST_F(Dunmore, VcWalkFromInsideALink) {
  driver.links[0].routed = {50, 90, 4095};
  driver.links[1].routed = {7};
  ASSERT_TRUE(start({{4, "atm0"}, {3, "atm1"}, {1, "lo"}}));
  const struct {
    Oid from;
    Oid next;
  } cases[] = {
      {vcl(3) + Oid{4}, vcl(3) + Oid{4, 0, 50}},
      {vcl(3) + Oid{4, 0, 51}, vcl(3) + Oid{4, 0, 90}},
      {vcl(3) + Oid{4, 0, 50, 7}, vcl(3) + Oid{4, 0, 90}},
      {vcl(3) + Oid{4, 0, 4094}, vcl(3) + Oid{4, 0, 4095}},
      {vcl(3) + Oid{4, 0, 4095}, vcl(4) + Oid{3, 0, 7}},  // the column's end
      {vcl(3) + Oid{4, 0, 70000}, vcl(4) + Oid{3, 0, 7}},
      {vcl(3) + Oid{4, 1, 0}, vcl(4) + Oid{3, 0, 7}},     // past VPI 0
      {vcl(3) + Oid{3, 0, 8}, vcl(3) + Oid{4, 0, 50}},    // past link 1's last
  };
  for (const auto& c : cases) EXPECT_EQ(next(c.from).name, c.next) << c.from.back();
  EXPECT_EQ(get(vcl(3) + Oid{4, 0, 90}).number, 1);
  for (const Oid& missing : {vcl(3) + Oid{4, 0, 91}, vcl(3) + Oid{4, 0, 4096}, vcl(3) + Oid{4, 0}})
    EXPECT_EQ(get(missing).status, SNMP_ERRORSTATUS_NOSUCHNAME);
}

TEST_F(Dunmore, VcsOfTwoLinksInIfIndexOrder) {
  driver.links[0].routed = {33};
  driver.links[1].routed = {40};
  driver.links[1].bridged[15] = {34};
  driver.links[1].lanType[15] = 1;
  ASSERT_TRUE(start({{4, "atm0"}, {3, "atm1"}, {1, "lo"}}));
    EXPECT_EQ(column(vcl(11)), Rows({{{3, 0, 34}, 2}, {{3, 0, 40}, 1}, {{4, 0, 33}, 1}}));
  // Unit 15 of link 1 is LEC index 31.
  auto lanRead = std::find_if(driver.sent.begin(), driver.sent.end(),
                              [](const req_param_t& h) { return h.primitive == 0x17; });
  ASSERT_NE(lanRead, driver.sent.end());
  EXPECT_EQ(lanRead->link, 1);
  EXPECT_EQ(lanRead->unit, 15);
  EXPECT_EQ(lanRead->type, 2);
}

TEST_F(Dunmore, Aal5Counters) {
  Link& l = driver.links[0];
  l.routed = {90, 4095};
  l.crc[90] = 5;
  l.pte[90] = 6;
  l.ofl[90] = 7;
  l.ofl[4095] = 8;
  ASSERT_TRUE(start({{2, "atm0"}, {1, "lo"}}));
  EXPECT_EQ(get(aal5(3) + Oid{2, 0, 90}).number, 5);
  EXPECT_EQ(get(aal5(4) + Oid{2, 0, 90}).number, 6);
  EXPECT_EQ(get(aal5(5) + Oid{2, 0, 90}).number, 7);
  EXPECT_EQ(get(aal5(5) + Oid{2, 0, 4095}).number, 8);
  EXPECT_EQ(get(aal5(3) + Oid{2, 0, 91}).status, SNMP_ERRORSTATUS_NOSUCHNAME);
  EXPECT_EQ(next(aal5(1)).name, (aal5(3) + Oid{2, 0, 90}));

  driver.failing.insert({0x81, 8});
  Answer a = get(aal5(3) + Oid{2, 0, 90});
  EXPECT_EQ(a.status, SNMP_ERRORSTATUS_GENERR);
  EXPECT_NE(machine.log().find("Atm Dll:cannot get aal5 stats"), std::string::npos);
}

TEST_F(Dunmore, LinkWithoutPvcsHasNoVcInstances) {
  startTwoLinks();
  // With no VC anywhere the VCL and AAL5 tables are empty: the TC table's
  // last instance is followed by the end of the view.
  EXPECT_EQ(next(tc(2) + Oid{4}).name, kEndOfView);
}

TEST_F(Dunmore, WholeWalk) {
  driver.links[0].routed = {90};
  driver.links[1].bridged[0] = {100};
  driver.links[1].lanType[0] = 2;
  ASSERT_TRUE(start({{4, "atm0"}, {3, "atm1"}, {1, "lo"}}));
  Oid name = {1, 3, 6, 1, 2, 1, 37};  // before the view
  std::map<Oid, int> perColumn;
  for (int guard = 0; guard < 200; ++guard) {
    Answer a = next(name);
    ASSERT_EQ(a.status, 0);
    ASSERT_TRUE(std::lexicographical_compare(name.begin(), name.end(), a.name.begin(),
                                             a.name.end()));
    if (a.name == kEndOfView) break;
    ++perColumn[Oid(a.name.begin(), a.name.begin() + 11)];
    name = a.name;
  }
  EXPECT_EQ(name, (aal5(5) + Oid{4, 0, 90}));
  // 12 + 2 configuration and TC columns of two links, 10 VCL and 3 AAL5
  // columns of two VCs.
  EXPECT_EQ(perColumn.size(), 27u);
  for (auto& [col, n] : perColumn) EXPECT_EQ(n, 2) << oid_text(col.data(), col.size());
}
}  // namespace

namespace {
// A PVC table read that fails at the call (a driver late or gone) tells
// nothing of the VCs: the VC tables answer genErr, never noSuchInstance or
// a walk that skips past them.
TEST_F(Dunmore, AFailedPvcReadIsGenErrNotAnAbsentVc) {
  driver.links[0].routed = {90};
  driver.links[0].bridged[0] = {100};
  driver.links[0].lanType[0] = 1;
  driver.links[1];
  ASSERT_TRUE(start({{4, "atm0"}, {3, "atm1"}, {1, "lo"}}));
  for (std::pair<int, int> kind : {std::pair{0x14, 5}, {0x42, 5}, {0x42, 6}}) {
    SCOPED_TRACE(kind.first * 256 + kind.second);
    driver.failing = {kind};
    EXPECT_EQ(get(vcl(3) + Oid{4, 0, 90}).status, SNMP_ERRORSTATUS_GENERR);
    EXPECT_EQ(next(vcl(3)).status, SNMP_ERRORSTATUS_GENERR);
    EXPECT_EQ(next(aal5(3)).status, SNMP_ERRORSTATUS_GENERR);
  }
  driver.failing.clear();
  EXPECT_EQ(get(vcl(3) + Oid{4, 0, 90}).number, 1);
}
}  // namespace
