// The simulated driver through its request entry, on a stepped clock: the
// request kinds and the fields their readers take, configuration changes,
// redundant-link switches, chunked and whole-table reads, the failure
// policy, faults, the journal, frame errors and the interface table.
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <thread>
#include "dai/dai_records.h"
#include "dai/dai_replies.h"
#include "platform/tcpip/iftable.h"
#include "sim/driver.h"
#include "sim/scenario.h"

namespace sim {
namespace {

// Returns 24 export names, the three pseudo-adapter names for each of instances 0 to 7, so every
// link's pseudo-adapter counts as bound and shows up in the interface table.
std::vector<std::string> allBound() {
  std::vector<std::string> v;
  for (int n = 0; n < 8; ++n)
    for (const char* s : {"Kr7140sisonetline", "Kr7140sisonetpath", "Kr7140siatm"})
      v.push_back(std::string("\\Device\\Tcpip\\") + s + std::to_string(n));
  return v;
}

// A request record as the driver takes it: a 16-byte req_param_t header, then the body, `size`
// bytes in all. Bytes the test does not set stay 0xCC, so a body field the driver never writes
// reads as that fill.
struct Rec {
  std::vector<std::uint8_t> b;
  Rec(dai_kind k, int link, int unit, std::size_t size, std::size_t sizeInOut = 16,
      int rowMarker = 0, int nrows = 0) : b(size, 0xCC) {
    // The size field counts the whole record, header included. The last field starts as 0xDEAD,
    // the same marker tests put into resp_status before a pass.
    req_param_t h{k.prim, k.type, static_cast<std::uint8_t>(link), static_cast<std::uint8_t>(unit),
                  static_cast<std::uint16_t>(size), static_cast<std::uint16_t>(sizeInOut),
                  static_cast<std::uint16_t>(rowMarker), static_cast<std::uint16_t>(nrows), 0xDEAD};
    std::memcpy(b.data(), &h, 16);
  }
  // Views the header in place. Each successful send copy-assigns the answer into b, which may move
  // its storage, so take this view again after a send.
  req_param_t& h() { return *reinterpret_cast<req_param_t*>(b.data()); }
  template <class T>
  T& body(std::size_t off = 16) {
    return *reinterpret_cast<T*>(b.data() + off);
  }
};

// A driver on the demo scenario with every pseudo-adapter bound; time moves only through
// clock.advance.
class DriverTest : public ::testing::Test {
 protected:
  explicit DriverTest(std::string scenario = demoScenario())
      : d(clock, std::move(scenario), allBound) {}
  // Passes the record's own size as the room for output. On success the record becomes the answer,
  // so later header reads (nrows, link, unit, resp_status) give the driver's values and a resent
  // record carries them. On failure the record stays as sent.
  bool send(Rec& r) {
    std::vector<std::uint8_t> out;
    bool ok = d.request(DAI_IOCTL, r.b, static_cast<DWORD>(r.b.size()), out);
    if (ok) r.b = out;
    return ok;
  }
  // Takes the record by value, so the caller's copy keeps its request and can be sent again
  // unchanged, as the repeated disable and delete checks do. A failed call is a test failure here.
  std::uint16_t status(Rec r) {
    EXPECT_TRUE(send(r));
    return r.h().resp_status;
  }
  // Declared before d so it is built first: the driver keeps a reference to it.
  SteppedClock clock;
  Driver d;
};

TEST_F(DriverTest, QueriesAnswerTheFieldsTheirReadersTake) {
  Rec bs(GET_BRDS_STATE, 0, 0, 32);
  ASSERT_TRUE(send(bs));
  // Three boards set present bits 0, 1 and 2, hence 0x7.
  EXPECT_EQ(bs.body<brds_state>().nbrds, 3);
  EXPECT_EQ(bs.body<brds_state>().brds_present, 0x7);

  Rec mac(GET_BRDS_MACADDR, 0, 0, 32, 32);
  mac.b[16] = 2;  // board 1, counted from 1
  ASSERT_TRUE(send(mac));
  // The board byte comes back as sent; offset 22 holds the last byte of that board's MAC.
  EXPECT_EQ(mac.b[16], 2);
  EXPECT_EQ(mac.b[22], 0x02);  // 00:a0:3e:10:00:02

  Rec rev(GET_PACKAGE_REV, 0, 0, 56);
  ASSERT_TRUE(send(rev));
  EXPECT_STREQ(rev.body<package_rev>().text, "Kr7140 ATM driver 3.04.12 (simulated)");

  Rec info(GET_BRD_INFO, 2, 0, 28);
  ASSERT_TRUE(send(info));
  EXPECT_EQ(info.body<brd_info>().max_vcs, 1024u);

  // In the demo scenario boards 0 and 1 are a pair: board 0 in state 0 with partner 1, and board 1
  // in state 1.
  Rec rls0(GET_RLS_STATUS, 0, 0, 20), rls1(GET_RLS_STATUS, 1, 0, 20);
  ASSERT_TRUE(send(rls0) && send(rls1));
  EXPECT_EQ(rls0.body<rls_status>().state, 0);
  EXPECT_EQ(rls0.body<rls_status>().partner, 1);
  EXPECT_EQ(rls1.body<rls_status>().state, 1);

  Rec suni(GET_SUNI_STATS, 2, 0, 384);
  ASSERT_TRUE(send(suni));
  EXPECT_EQ(suni.body<suni_stats>().phy_type, 3u);
  EXPECT_EQ(suni.body<suni_stats>().rsop_lose_state, 0u);

  // Signalling records carry 24 as sizeInOut, and their body sits at offset 24, not 16.
  Rec sig(DaiSigLnkStatus, 0, 0, 320, 24, 1);
  ASSERT_TRUE(send(sig));
  auto& ls = sig.body<sigLinkStatus_s>(24);
  EXPECT_EQ(ls.ilmi, 2);
  EXPECT_EQ(ls.saal, 9);
  EXPECT_EQ(ls.sig, 1);
  EXPECT_EQ(ls.atmAddr.nmbStr[0], 0x47);

  Rec lec(GET_LEC_STATE, 0, 0, 32);
  ASSERT_TRUE(send(lec));
  EXPECT_EQ(lec.body<LecStateReply>().state, 7u);

  // The header plus a 2656-byte body.
  Rec stats(GET_LEC_STATS, 0, 0, 16 + 2656);
  ASSERT_TRUE(send(stats));
  auto& st = stats.body<LecStatsReply>();
  EXPECT_STREQ(st.elan_name, "engineering");
  EXPECT_EQ(st.ctl_direct_vci, 33);
  EXPECT_EQ(st.mcast_fwd_count, 1u);
  EXPECT_EQ(st.lane_version, 2u);

  Rec lecs(GET_LECS_STATE, 0, 0, 24), ip(GET_IP_STATE, 2, 0, 32), les(GET_LES_STATE, 0, 0, 28);
  ASSERT_TRUE(send(lecs) && send(ip) && send(les));
  EXPECT_EQ(lecs.body<lecs_state_reply>().state, 4u);
  EXPECT_EQ(ip.body<ip_state_reply>().state, 5u);
  EXPECT_EQ(les.body<les_state_reply>().state, 1u);

  Rec mib(lec_mib::lecState, 0, 0, 20), id(lec_mib::lecID, 0, 1, 18);
  ASSERT_TRUE(send(mib) && send(id));
  EXPECT_EQ(mib.body<std::uint32_t>(), 7u);
  EXPECT_EQ(id.body<std::uint16_t>(), 2);  // a 16-bit object fits a 2-byte body

  Rec atm(DaiSigAtmMibInfo, 0, 0, 116, 24);
  ASSERT_TRUE(send(atm));
  EXPECT_EQ(atm.h().resp_status, 0);
  EXPECT_EQ(atm.body<sigAtmMib_s>(24).maxvccs, 4096u);
}

TEST_F(DriverTest, CountersGrowWithTheClockAndStopWhileTheLinkIsDown) {
  auto txCells = [&] {
    Rec r(GET_AAL_DRV_STATS, 0, 0, 116);
    EXPECT_TRUE(send(r));
    return r.body<std::uint32_t>(16);
  };
  auto lineSes = [&] {
    Rec r(GET_SUNI_STATS, 0, 0, 384);
    EXPECT_TRUE(send(r));
    return r.body<suni_stats>().lineSESs;
  };
  EXPECT_EQ(txCells(), 0u);
  clock.advance(2);
  // 70000 cells after 2 s is 35000 a second.
  EXPECT_EQ(txCells(), 70000u);
  d.setLink(0, false);
  clock.advance(20);
  // With board 0's link down for 20 s the count holds at 70000, while line SESs reach 20, one per
  // second down.
  EXPECT_EQ(txCells(), 70000u);
  EXPECT_EQ(lineSes(), 20u);
  d.setLink(0, true);
  clock.advance(1);
  // One more second with the link up adds 35000: 70000 + 35000 = 105000.
  EXPECT_EQ(txCells(), 105000u);
}

TEST(Counter, WrapsAtThirtyTwoBits) {
  // Expects 4294967295 + 1 × 2 = 4294967297 to come back as 1, that is, taken modulo 2^32.
  EXPECT_EQ((Counter{4294967295.0, 1}.at(2)), 1u);
  EXPECT_EQ((Counter{1e30, 0}.at(0)), static_cast<std::uint32_t>(std::fmod(1e30, 4294967296.0)));
  // A start of -5 after 2 s gives -3, which is expected as 0 rather than wrapped.
  EXPECT_EQ((Counter{-5, 1}.at(2)), 0u);
}

TEST_F(DriverTest, LecInitEnablesAndTheStateMovesToOperational) {
  // Client 2 on link 0. lan_name is filled with exactly 32 characters and no terminator, so the
  // whole field must be kept.
  Rec init(LEC_INIT, 0, 2, 228, 228);
  init.body<lec_req>() = {};
  init.body<lec_req>().lecs = 1;
  init.body<lec_req>().mfs = 2;
  std::memcpy(init.body<lec_req>().lan_name, "thirty-two-characters-long-name!", 32);
  ASSERT_EQ(status(init), 0);
  std::vector<int> seen;
  // Reads the state at 0, 1, ... 5 s, because the loop's increment advances the clock after each
  // read.
  for (int i = 0; i < 6; ++i, clock.advance(1)) {
    Rec s(GET_LEC_STATE, 0, 2, 32);
    ASSERT_TRUE(send(s));
    seen.push_back(static_cast<int>(s.body<LecStateReply>().state));
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 6, 7, 7}));
  // 49 bytes is the header plus 33, room for the 32-character name and one byte more; only the 32
  // are compared.
  Rec name(lec_mib::lecConfigLanName, 0, 2, 49);
  ASSERT_TRUE(send(name));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&name.b[16]), 32), "thirty-two-characters-long-name!");

  Rec off(LEC_DISABLE, 0, 2, 16);
  // Sent twice from one copy: the first disables the client, and the second finds it already
  // disabled.
  EXPECT_EQ(status(off), 0);
  EXPECT_EQ(status(off), DAI_LEC_NOT_ENABLED);
}

TEST_F(DriverTest, PvcRequestsAnswerTheDriversCodes) {
  // A bridge PVC on board 0 for client `unit`; only the MAC's last byte and the VCI vary.
  auto pvc = [&](dai_kind k, int unit, std::uint8_t macLast, std::uint16_t vci) {
    Rec r(k, 0, unit, 76, 76);
    auto& b = r.body<brdg_pvc_req>();
    std::uint8_t mac[6] = {0, 0xa0, 0x3e, 0x30, 0, macLast};
    std::memcpy(b.Addr, mac, 6);
    b.VC = vci;
    return status(r);
  };
  // An IP PVC on board 2; only the address's last byte and the VCI vary.
  auto ipPvc = [&](dai_kind k, std::uint8_t last, std::uint16_t vci) {
    Rec r(k, 2, 0, 72, 72);
    std::uint8_t ip[4] = {10, 3, 1, last};
    std::memcpy(&r.body<ip_pvc_req>().ip, ip, 4);
    r.body<ip_pvc_req>().VC = vci;
    return status(r);
  };
  EXPECT_EQ(pvc(BRDG_PVCADD, 0, 2, 121), 0);
  EXPECT_EQ(pvc(BRDG_PVCADD, 0, 3, 121), DAI_PVC_EXISTS);  // VCI taken
  EXPECT_EQ(pvc(BRDG_PVCADD, 0, 2, 122), DAI_PVC_EXISTS);  // MAC taken
  // Client 5 does not run (the LE-ARP test below relies on that too), so a PVC on it is refused.
  EXPECT_EQ(pvc(BRDG_PVCADD, 5, 9, 130), DAI_LEC_NOT_READY_PVC);
  EXPECT_EQ(pvc(BRDG_PVCDEL, 0, 9, 121), DAI_LEC_MAC_NOT_FOUND);
  // A delete must name a MAC and a VCI of one PVC. An unknown MAC and a known MAC with an unknown
  // VCI each give their own code, and only the pair added first deletes.
  EXPECT_EQ(pvc(BRDG_PVCDEL, 0, 2, 999), DAI_VCI_NOT_FOUND);
  EXPECT_EQ(pvc(BRDG_PVCDEL, 0, 2, 121), 0);
  // By the expected codes, the scenario's IP PVC ends in 1 and uses VCI 90; deleting it and adding
  // it back both succeed.
  EXPECT_EQ(ipPvc(IP1577_PVCDEL, 9, 90), DAI_IP1577_NOT_FOUND);
  EXPECT_EQ(ipPvc(IP1577_PVCDEL, 1, 91), DAI_VCI_NOT_FOUND);
  EXPECT_EQ(ipPvc(IP1577_PVCDEL, 1, 90), 0);
  EXPECT_EQ(ipPvc(IP1577_PVCADD, 1, 90), 0);

  // Re-initialising a client drops its PVCs: the applet sends them again.
  Rec init(LEC_INIT, 0, 0, 228, 228);
  init.body<lec_req>() = {};
  init.body<lec_req>().mfs = 1;
  ASSERT_EQ(status(init), 0);
  // Client 0 reads zero bridge PVC rows after its re-initialisation.
  Rec count(GET_BRDG_PVC_TBL_NROWS, 0, 0, 16);
  ASSERT_TRUE(send(count));
  EXPECT_EQ(count.h().nrows, 0);
}

TEST_F(DriverTest, SwitchingAPairSwapsWhichAdapterCarriesTheTraffic) {
  // Returns a board's (state, partner) as GET_RLS_STATUS answers them.
  auto rls = [&](int board) {
    Rec r(GET_RLS_STATUS, board, 0, 20);
    EXPECT_TRUE(send(r));
    return std::pair<int, int>(r.body<rls_status>().state, r.body<rls_status>().partner);
  };
  Rec sw(RLS_SWITCH, 0, 0, 16);
  ASSERT_EQ(status(sw), 0);
  EXPECT_EQ(rls(0), (std::pair<int, int>{1, 1}));  // primary inactive, backed up by 1
  EXPECT_EQ(rls(1), (std::pair<int, int>{0, 0}));  // backup active for 0
  // The switch is asked on the backup, board 1, which is active now, and it returns both boards to
  // their starting states.
  Rec back(RLS_SWITCH, 1, 0, 16);
  ASSERT_EQ(status(back), 0);
  EXPECT_EQ(rls(0).first, 0);
  EXPECT_EQ(rls(1).first, 1);
  // Board 2 has no partner.
  Rec alone(RLS_SWITCH, 2, 0, 16);
  EXPECT_EQ(status(alone), DAI_RLS_NO_BACKUP);

  d.setLink(0, false);  // the backup takes over a failed primary
  // State 2 marks the failed primary, still paired with board 1.
  EXPECT_EQ(rls(0), (std::pair<int, int>{2, 1}));
  EXPECT_EQ(rls(1), (std::pair<int, int>{0, 0}));
  d.setLink(0, true);  // automatic switch-back is on
  EXPECT_EQ(rls(0).first, 0);
  EXPECT_EQ(rls(1).first, 1);
}

TEST_F(DriverTest, FailurePolicyByKind) {
  // Each case keeps its own record, and status copies it again, so no case touches another.
  struct Case {
    const char* what;
    Rec rec;
    std::uint16_t want;
  } cases[] = {
      {"unknown primitive", Rec({0x77, 1}, 0, 0, 32), INVALID_DAI_PRIMITIVE},
      {"unknown type", Rec({DAI_PRIM_AAL_INFO, 99}, 0, 0, 32), INVALID_DAI_TYPE},
      {"absent board", Rec(GET_RLS_STATUS, 5, 0, 20), INVALID_LINK},
      {"link past the boards", Rec(GET_RLS_STATUS, 9, 0, 20), INVALID_LINK},
      {"unit past the clients", Rec(GET_LEC_STATE, 0, 16, 32), INVALID_UNIT},
      {"body too small", Rec(GET_SUNI_STATS, 0, 0, 100), INVALID_BUFSIZE},
      {"signalling record too small", Rec(DaiSigPortCfg, 0, 0, 100, 100), INVALID_BUFSIZE},
      {"bad MAC board", Rec(GET_BRDS_MACADDR, 0, 0, 32, 32), INVALID_LINK},
  };
  // Each of these failures shows only in resp_status; the call itself succeeds.
  for (auto& c : cases) EXPECT_EQ(status(c.rec), c.want) << c.what;

  // The agents see a failure only when the call fails: the LE-ARP walk's
  // end and an exact look-up that finds nothing.
  Rec miss(lec_mib::leArpAtmAddress, 0, 0, 56, 26);
  // An exact look-up (getnext 0) of the fill-byte MAC, which no client holds.
  miss.body<learpentry>().getnext = 0;
  EXPECT_FALSE(send(miss));
  // A GETNEXT from the all-0xff MAC of unit 15, where the test expects the walk to have ended.
  Rec last(lec_mib::leArpAtmAddress, 0, 15, 56, 26);
  last.body<learpentry>().getnext = 1;
  std::memset(last.body<learpentry>().mac_addr, 0xff, 6);
  EXPECT_FALSE(send(last));
}

TEST_F(DriverTest, TheLeArpWalkRunsInClientThenMacOrderAndFollowsSets) {
  // Walks from client 0 and an all-zero MAC. Each answer is resent as the next request, carrying
  // the link, unit and MAC it named, until the call fails.
  auto walk = [&] {
    std::vector<std::pair<int, int>> seen;  // client index, last MAC byte
    Rec r(lec_mib::leArpAtmAddress, 0, 0, 56, 26);
    std::memset(r.body<learpentry>().mac_addr, 0, 6);
    for (;;) {
      r.body<learpentry>().getnext = 1;
      r.h().resp_status = 0xDEAD;
      if (!send(r)) break;
      // A client is counted as link × 16 + unit, so (1, 2) is link 0, unit 1, with a MAC ending in
      // 2.
      seen.emplace_back(r.h().link * 16 + r.h().unit, r.body<learpentry>().mac_addr[5]);
    }
    return seen;
  };
  EXPECT_EQ(walk(), (std::vector<std::pair<int, int>>{{0, 5}, {0, 7}, {0, 9}, {1, 2}}));

  // row_status 1 creates the entry on client 1 and 2 deletes it; a second delete from the same
  // copy finds nothing.
  Rec set(le_arp_set::leArpAtmAddress, 0, 1, 56, 56);
  auto& e = set.body<learpentry>();
  e = {};
  std::uint8_t mac[6] = {0, 0xa0, 0x3e, 0, 0, 1};
  std::memcpy(e.mac_addr, mac, 6);
  e.atm_address[0] = 0x47;
  e.row_status = 1;
  ASSERT_EQ(status(set), 0);
  EXPECT_EQ(walk(), (std::vector<std::pair<int, int>>{{0, 5}, {0, 7}, {0, 9}, {1, 1}, {1, 2}}));
  set.body<learpentry>().row_status = 2;
  EXPECT_EQ(status(set), 0);
  EXPECT_EQ(status(set), DAI_LEC_MAC_NOT_FOUND);

  // A client that does not run keeps no LE-ARP cache: refused, and the
  // walk unchanged.
  Rec idle(le_arp_set::leArpAtmAddress, 0, 5, 56, 56);
  idle.body<learpentry>() = e;
  idle.body<learpentry>().row_status = 1;
  EXPECT_EQ(status(idle), DAI_LEC_NOT_ENABLED);
  EXPECT_EQ(walk(), (std::vector<std::pair<int, int>>{{0, 5}, {0, 7}, {0, 9}, {1, 2}}));
}

// Two clients whose caches were learnt out of MAC order, changed by sets
// that delete and create entries anywhere in that order: after each change
// a GETNEXT from any point answers the next (client, MAC) that is there, and
// a GET answers exactly the entries that are there.
class LeArpWalkTest : public DriverTest {
 protected:
  // Board 0 with client 0 learning MACs in the order 30, 10, 50, 20, 40 and client 3 learning 05
  // then 01, so learnt order and MAC order differ.
  static std::string scenario() {
    auto lec = [](int unit, std::initializer_list<int> macs) {
      std::string s = "{\"unit\":" + std::to_string(unit) + ",\"le_arp\":[";
      for (int m : macs) {
        char e[40];
        // Every entry but the first gets a leading comma. An entry is at most 28 characters plus
        // the terminator, which fits the 40-byte buffer.
        std::snprintf(e, sizeof e, "%s{\"mac\":\"00:a0:3e:00:00:%02x\"}", s.back() == '[' ? "" : ",",
                      m);
        s += e;
      }
      return s + "]}";
    };
    return R"({"adapters":[{"board":0,"mac":"00:a0:3e:00:00:01","lecs":[)" +
           lec(0, {0x30, 0x10, 0x50, 0x20, 0x40}) + "," + lec(3, {0x05, 0x01}) + "]}]}";
  }
  LeArpWalkTest() : DriverTest(scenario()) {}

  // The driver's answer for (client, last MAC byte): the entry it names, or
  // {-1, -1} when the call fails.
  std::pair<int, int> ask(int unit, int mac, bool next) {
    Rec r(lec_mib::leArpAtmAddress, 0, unit, 56, 26);
    auto& q = r.body<learpentry>();
    std::uint8_t m[6] = {0, 0xa0, 0x3e, 0, 0, static_cast<std::uint8_t>(mac)};
    // A mac past 0xff asks with the all-0xff MAC, above every MAC a client holds.
    if (mac > 0xff) std::memset(m, 0xff, 6);
    std::memcpy(q.mac_addr, m, 6);
    q.getnext = next ? 1 : 0;
    if (!send(r)) return {-1, -1};
    return {r.h().link * 16 + r.h().unit, r.body<learpentry>().mac_addr[5]};
  }
  std::uint16_t set(int unit, int mac, int rowStatus) {
    Rec r(le_arp_set::leArpAtmAddress, 0, unit, 56, 56);
    auto& e = r.body<learpentry>();
    e = {};
    std::uint8_t m[6] = {0, 0xa0, 0x3e, 0, 0, static_cast<std::uint8_t>(mac)};
    std::memcpy(e.mac_addr, m, 6);
    e.atm_address[0] = 0x47;
    e.row_status = static_cast<std::uint32_t>(rowStatus);
    return status(r);
  }
};

TEST_F(LeArpWalkTest, AnswersFollowDeletesAndCreatesAnywhereInTheCache) {
  // The caches as (unit, MAC) pairs, in the order the walk must answer them.
  std::set<std::pair<int, int>> there = {{0, 0x10}, {0, 0x20}, {0, 0x30}, {0, 0x40},
                                         {0, 0x50}, {3, 0x01}, {3, 0x05}};
  auto check = [&](const char* after) {
    for (int unit : {0, 1, 3, 4})
      for (int mac : {0, 0x01, 0x05, 0x10, 0x25, 0x30, 0x35, 0x50, 0x60, 0x100}) {
        // upper_bound gives the first pair strictly after (unit, mac), which is what GETNEXT must
        // answer. From (0, 0x25) that is (0, 0x30), and from (0, 0x100) it is (3, 0x01); past the
        // last pair the call must fail. Units 1 and 4 hold nothing and are only starting points.
        auto next = there.upper_bound({unit, mac});
        EXPECT_EQ(ask(unit, mac, true), next == there.end() ? std::pair(-1, -1) : *next)
            << after << ": GETNEXT from " << unit << "/" << mac;
        // An exact look-up succeeds only for a pair in the set, and it answers that same pair.
        EXPECT_EQ(ask(unit, mac, false), there.count({unit, mac}) ? std::pair(unit, mac)
                                                                   : std::pair(-1, -1))
            << after << ": GET of " << unit << "/" << mac;
      }
  };
  check("as learnt");
  struct Change {
    int unit, mac, rowStatus;
  } changes[] = {
      {0, 0x30, 2},  // from the middle of the learnt order
      {0, 0x35, 1},  // the cache as long as before, another MAC
      {0, 0x10, 2},  // the lowest MAC, learnt second
      {0, 0x01, 1},  // below every MAC of the client
      {3, 0x05, 2},  // the client's first learnt and highest
      {3, 0x01, 2},  // the client's cache empty: the walk passes it
      {3, 0x60, 1},
      {0, 0x50, 2},  // the last MAC of the client
  };
  for (const Change& c : changes) {
    // Each change must succeed; the set is updated the same way before the whole grid is checked
    // again.
    ASSERT_EQ(set(c.unit, c.mac, c.rowStatus), 0) << c.unit << "/" << c.mac;
    if (c.rowStatus == 2) there.erase({c.unit, c.mac});
    else there.insert({c.unit, c.mac});
    check((std::to_string(c.unit) + "/" + std::to_string(c.mac) +
           (c.rowStatus == 2 ? " deleted" : " created")).c_str());
  }
}

TEST_F(DriverTest, FaultsFailTheNextRequestsOfAKind) {
  // RLS status calls fail twice. Then one request of any LEC_INFO type succeeds as a call but
  // answers status 128.
  d.addFault({GET_RLS_STATUS.prim, GET_RLS_STATUS.type, 2, true, 0});
  d.addFault({DAI_PRIM_LEC_INFO, -1, 1, false, 128});
  Rec r(GET_RLS_STATUS, 0, 0, 20);
  EXPECT_FALSE(send(r));
  EXPECT_FALSE(send(r));
  // The third call succeeds because the count of 2 is used up.
  EXPECT_TRUE(send(r));
  // The test relies on GET_LEC_STATS being of DAI_PRIM_LEC_INFO, so it takes the single status
  // fault, and the next request is clean.
  EXPECT_EQ(status(Rec(GET_LEC_STATS, 0, 0, 16 + 2656)), 128);
  EXPECT_EQ(status(Rec(GET_LEC_STATS, 0, 0, 16 + 2656)), 0);
}

TEST_F(DriverTest, TheJournalHoldsEveryRecordInAndOut) {
  // With one fault the first send fails and is journalled with no output; the second succeeds.
  d.addFault({GET_RLS_STATUS.prim, GET_RLS_STATUS.type, 1, true, 0});
  Rec r(GET_RLS_STATUS, 0, 0, 20);
  send(r);
  send(r);
  auto j = d.journal();
  ASSERT_EQ(j.size(), 2u);
  EXPECT_FALSE(j[0].ok);
  EXPECT_TRUE(j[0].out.empty());
  EXPECT_TRUE(j[1].ok);
  EXPECT_EQ(j[1].in.size(), 20u);
  // After the successful send r holds the answer, so the journalled output equals it byte for
  // byte.
  EXPECT_EQ(j[1].out, r.b);
  EXPECT_LT(j[0].seq, j[1].seq);

  // The per-VCI arrays are 16 KB a record: the journal keeps their head.
  clock.advance(100);
  // After 100 s, a 16400-byte record: the header plus 4096 32-bit words, one per VCI, with word
  // 200 at offset 16 + 800.
  Rec crc(GET_RZEPH_CER_STATS, 0, 0, 16400);
  ASSERT_TRUE(send(crc));
  EXPECT_EQ(crc.body<std::uint32_t>(16 + 4 * 200), 2u);  // 0.02 a second on VCI 200
  auto last = d.journal().back();
  // Only the first kJournalBytes of each side are kept, while inSize and outSize keep the whole
  // 16400.
  EXPECT_EQ(last.in.size(), kJournalBytes);
  EXPECT_EQ(last.inSize, 16400u);
  EXPECT_EQ(last.outSize, 16400u);
  d.reset();
  EXPECT_TRUE(d.journal().empty());
}

// The newest entries stay, whole and in order, past the count and past the
// kept bytes the journal holds.
TEST_F(DriverTest, TheJournalKeepsTheNewestWithinItsBounds) {
  Rec small(GET_RLS_STATUS, 0, 0, 20);
  // 10500 small requests; only the newest 10000 stay, with consecutive sequence numbers.
  for (std::size_t i = 0; i < Driver::kJournalMax + 500; ++i) send(small);
  auto j = d.journal();
  ASSERT_EQ(j.size(), Driver::kJournalMax);
  EXPECT_EQ(j.front().seq + Driver::kJournalMax - 1, j.back().seq);
  EXPECT_EQ(j.back().out, small.b);

  // Per-VCI arrays keep 2 x 4096 bytes each: fewer of them fit.
  const std::size_t fit = kJournalData / (2 * kJournalBytes);
  // fit = (32 << 20) / (2 × 4096) = 4096 entries. 4196 are sent, so the first 100 must give way.
  for (std::size_t i = 0; i < fit + 100; ++i) {
    Rec crc(GET_RZEPH_CER_STATS, 0, 0, 16400);
    // Byte 100 lies within the 4096 kept bytes. The cast keeps i modulo 256, so send 300 is tagged
    // 44.
    crc.b[100] = static_cast<std::uint8_t>(i);  // tells the entries apart
    ASSERT_TRUE(send(crc));
  }
  j = d.journal();
  ASSERT_EQ(j.size(), fit);
  for (std::size_t k = 1; k < j.size(); ++k) ASSERT_EQ(j[k - 1].seq + 1, j[k].seq);
  for (std::size_t k = 0; k < j.size(); ++k) {
    // The entries that stay are sends 100 to 4195, so entry k came from send 100 + k.
    const std::size_t i = 100 + k;
    ASSERT_EQ(j[k].in.size(), kJournalBytes);
    ASSERT_EQ(j[k].in[100], static_cast<std::uint8_t>(i)) << k;
    ASSERT_EQ(j[k].out.size(), kJournalBytes);
    ASSERT_EQ(j[k].inSize, 16400u);
  }
}

TEST_F(DriverTest, BadFramesGetAnErrorAndNothingPastSize) {
  std::vector<std::uint8_t> out;
  // Ten bytes cannot hold the 16-byte header, so no status can be written and the call fails.
  std::vector<std::uint8_t> shortRec(10, 0);
  EXPECT_FALSE(d.request(DAI_IOCTL, shortRec, 10, out));  // no header to answer in

  Rec lying(GET_SUNI_STATS, 0, 0, 384);
  lying.h().size = 60;  // says 60, sends 384
  ASSERT_TRUE(d.request(DAI_IOCTL, lying.b, 384, out));
  // The answer is cut to the 60 bytes the header claims. 60 is too small for the SUNI stats body,
  // hence INVALID_BUFSIZE.
  EXPECT_EQ(out.size(), 60u);
  EXPECT_EQ(reinterpret_cast<req_param_t*>(out.data())->resp_status, INVALID_BUFSIZE);

  Rec big(GET_SUNI_STATS, 0, 0, 384);
  ASSERT_TRUE(d.request(DAI_IOCTL, big.b, 100, out));  // caller's buffer smaller than size
  // The answer never goes past the caller's 100 bytes, though the header says 384.
  EXPECT_EQ(out.size(), 100u);

  EXPECT_FALSE(d.request(0x1234, big.b, 384, out));  // not the driver's control code
}

TEST_F(DriverTest, ManyCallersAtOnce) {
  std::vector<std::thread> threads;
  // 8 threads × 200 requests, alternating RLS status and LEC state reads; every one must succeed,
  // 1600 in all.
  std::atomic<int> good{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        Rec r(i % 2 ? GET_RLS_STATUS : GET_LEC_STATE, 0, 0, i % 2 ? 20 : 32);
        std::vector<std::uint8_t> out;
        if (d.request(DAI_IOCTL, r.b, static_cast<DWORD>(r.b.size()), out)) ++good;
        // Thread 0 sets board 1's link every 50th request (up at 0 and 100, down at 50 and 150)
        // while the other threads read, so control calls run alongside requests.
        if (t == 0 && i % 50 == 0) d.setLink(1, i % 100 == 0);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(good, 1600);
}

// ------------------------------------------------------------ tables

std::string leArpScenario(int rows) {
  // Builds `rows` LE-ARP entries on client 0 of board 0. Row i has a MAC ending in i and VCI 100 +
  // i, so a row's position can be read from its MAC.
  std::string arp;
  for (int i = 0; i < rows; ++i) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s{\"mac\":\"00:00:00:00:01:%02x\",\"vci\":%d}", i ? "," : "",
                  i, 100 + i);
    arp += buf;
  }
  return R"({"adapters":[{"board":0,"mac":"00:a0:3e:00:00:01","lecs":[{"unit":0,"le_arp":[)" +
         arp + "]}]}]}";
}

class TableReadTest : public DriverTest, public ::testing::WithParamInterface<int> {
 protected:
  // The parameter is the number of rows in the cache.
  TableReadTest() : DriverTest(leArpScenario(GetParam())) {}
};

// The applet's read: the row count with row_marker 1, then the same record
// again and again, k = 13 rows a pass, until the count is covered.
TEST_P(TableReadTest, ChunkedReadDeliversEveryRowOnceInOrder) {
  // 13 rows a pass, 72 bytes a row.
  const int n = GetParam(), k = 13;
  Rec count(GET_LEC_TBL_NROWS, 0, 0, 16, 16, 1);
  ASSERT_TRUE(send(count));
  ASSERT_EQ(count.h().nrows, n);
  std::vector<int> got;
  Rec pass(GET_LEC_TBL, 0, 0, 16 + k * 72, 16, 1, k);
  // Makes ceil(n / 13) passes: none for 0, one for 1 and for 13, two for 14, three for 27. Each
  // pass resends the previous answer.
  for (int m = n; m > 0; m -= k) {
    pass.h().resp_status = 0xDEAD;
    ASSERT_TRUE(send(pass));
    EXPECT_EQ(pass.h().resp_status, 0);
    EXPECT_LE(pass.h().nrows, k);
    // Byte 5 of each 72-byte row is where the test expects the MAC's last byte, which is i for row
    // i.
    for (int j = 0; j < pass.h().nrows; ++j) got.push_back(pass.b[16 + j * 72 + 5]);
  }
  std::vector<int> want(n);
  for (int i = 0; i < n; ++i) want[i] = i;
  EXPECT_EQ(got, want);

  // The agents' whole-table read (row_marker 0) always starts at row 0 and
  // never answers more than asked or than fits.
  Rec whole(GET_LEC_TBL, 0, 0, 16 + 5 * 72, 16, 0, 200);
  ASSERT_TRUE(send(whole));
  // Room for 5 rows caps the 200 asked.
  EXPECT_EQ(whole.h().nrows, std::min(n, 5));
  Rec few(GET_LEC_TBL, 0, 0, 16 + 20 * 72, 16, 0, 2);
  ASSERT_TRUE(send(few));
  EXPECT_EQ(few.h().nrows, std::min(n, 2));
  EXPECT_EQ(few.b[16 + 2 * 72], 0);  // the row after those answered stays clear
}
// 0 and 1 give the empty and the single-row table, 13 exactly one pass, 14 one row past it, and 27
// two full passes and one row.
INSTANTIATE_TEST_SUITE_P(Boundaries, TableReadTest, ::testing::Values(0, 1, 13, 14, 27));

TEST_F(DriverTest, FirstRowReadsWithoutARowCountStartAtTheRowAsked) {
  // The signalling page reads 16 VC rows from row 1 on every tick.
  for (int tick = 0; tick < 3; ++tick) {
    // Row marker 1 with 16 rows of 44 bytes, sent fresh each tick with no row-count request before
    // it; each answer must start at row 1, whose VCI is 5.
    Rec r(GET_VC_TBL, 0, 0, 16 + 16 * 44, 16, 1, 16);
    ASSERT_TRUE(send(r));
    ASSERT_GE(r.h().nrows, 2);
    EXPECT_EQ(r.body<LecVcRow>().vci, 5);
  }
  // Row marker 2 starts one row later, at VCI 16.
  Rec from2(GET_VC_TBL, 0, 0, 16 + 44, 16, 2, 1);
  ASSERT_TRUE(send(from2));
  EXPECT_EQ(from2.body<LecVcRow>().vci, 16);
}

// -------------------------------------------------- interface table

TEST_F(DriverTest, InterfaceTableHasDenseIndexesWithIndexOneLast) {
  auto ifs = d.interfaces();
  // 3 × 3 pseudo-adapter interfaces, 2 LAN emulation clients and the loopback: 12 in all.
  ASSERT_EQ(ifs.size(), 3u * 3 + 2 + 1);
  EXPECT_EQ(ifs.front().descr, "Sonetline0");
  EXPECT_EQ(ifs[9].descr, "Corventine ATM client0");
  EXPECT_EQ(ifs[10].descr, "Corventine ATM client1");
  EXPECT_EQ(ifs.back().index, 1u);
  // at() throws on any index past the count. Twelve entries marking twelve distinct slots means
  // each index from 1 to 12 appears once.
  std::vector<bool> seen(ifs.size() + 1);
  for (auto& i : ifs) seen.at(i.index) = true;
  EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), static_cast<long>(ifs.size()));

  // Through the Tcp device: the query for an instance, then past the end.
  auto query = [&](std::uint32_t instance, tcpip::IFEntry& e) {
    // Instances are positions in interfaces(): 9 is client0, and 12, one past the last, is
    // refused.
    const tcpip::TCP_REQUEST_QUERY_INFORMATION_EX q = tcpip::ifEntryQuery(instance);
    std::vector<std::uint8_t> in(sizeof q), out;
    std::memcpy(in.data(), &q, sizeof q);
    if (!d.tcpRequest(tcpip::IOCTL_TCP_QUERY_INFORMATION_EX, in, sizeof e, out)) return false;
    std::memcpy(&e, out.data(), sizeof e);
    return true;
  };
  tcpip::IFEntry e;
  ASSERT_TRUE(query(9, e));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(e.if_descr), e.if_descrlen), "Corventine ATM client0");
  EXPECT_EQ(e.if_adminstatus, 1u);
  EXPECT_FALSE(query(static_cast<std::uint32_t>(ifs.size()), e));

  // An empty answer means accepted. Administrative down also reads as operational down, and an
  // unknown description is refused with a reason.
  EXPECT_EQ(d.setAdminStatus("Corventine ATM client0", 2), "");
  ASSERT_TRUE(query(9, e));
  EXPECT_EQ(e.if_adminstatus, 2u);
  EXPECT_EQ(e.if_operstatus, 2u);
  EXPECT_NE(d.setAdminStatus("nothing", 2), "");
}

TEST(DriverBindings, PseudoAdaptersAppearOnlyOnceBound) {
  SteppedClock clock;
  std::vector<std::string> bound;
  // `bound` is captured by reference and read on each interfaces() call, so assigning it later
  // changes the table.
  Driver d(clock, demoScenario(), [&] { return bound; });
  EXPECT_EQ(d.interfaces().size(), 3u);  // two LECs and the loopback
  // The prefix is lower case, unlike allBound's; the test expects it to bind link 2's ATM
  // pseudo-adapter, which comes first.
  bound = {"\\device\\tcpip\\Kr7140siatm2"};
  auto ifs = d.interfaces();
  ASSERT_EQ(ifs.size(), 4u);
  EXPECT_EQ(ifs[0].descr, "atm2");
}

TEST(Scenario, PinnedStatesHoldUntilReconfigured) {
  SteppedClock clock;
  // Pins the signalling, client 0, LES and IP states in the scenario itself.
  Driver d(clock, R"({"adapters":[{"board":0,"signalling":{"ilmi":1,"saal":4,"sig":0},
      "lecs":[{"unit":0,"state":4}],"les":[{"unit":0,"state":2}],"ip":{"state":3}}]})", allBound);
  // `off` goes in as sizeInOut; signalling reads pass 24.
  auto ask = [&](dai_kind k, std::size_t size, std::size_t off = 16) {
    Rec r(k, 0, 0, size, off);
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(d.request(DAI_IOCTL, r.b, static_cast<DWORD>(size), out));
    return out;
  };
  clock.advance(100);
  auto sig = ask(DaiSigLnkStatus, 320, 24);
  // With the body at 24, bytes 26 to 28 hold the pinned ilmi, saal and sig values 1, 4 and 0,
  // unchanged after 100 s.
  EXPECT_EQ(std::vector<int>(sig.begin() + 26, sig.begin() + 29), (std::vector<int>{1, 4, 0}));
  EXPECT_EQ(ask(GET_LEC_STATE, 32)[16], 4);
  EXPECT_EQ(ask(GET_LES_STATE, 28)[16], 2);
  EXPECT_EQ(ask(GET_IP_STATE, 32)[16], 3);
  Rec init(LEC_INIT, 0, 0, 228, 228);
  init.body<lec_req>() = {};
  init.body<lec_req>().mfs = 1;
  init.body<lec_req>().conn_config = 1;  // PVC only: operational after a second
  std::vector<std::uint8_t> out;
  // Re-initialising releases the pinned state 4: a second later the client reads 7.
  ASSERT_TRUE(d.request(DAI_IOCTL, init.b, 228, out));
  clock.advance(1);
  EXPECT_EQ(ask(GET_LEC_STATE, 32)[16], 7);
}

TEST(Scenario, BadFieldsAreNamed) {
  SteppedClock clock;
  // Malformed JSON, a two-byte MAC, board 9, an unknown AAL key and a VCI past 65535 each throw
  // ScenarioError.
  EXPECT_THROW(Driver(clock, "{", allBound), ScenarioError);
  EXPECT_THROW(Driver(clock, R"({"adapters":[{"board":0,"mac":"00:11"}]})", allBound), ScenarioError);
  EXPECT_THROW(Driver(clock, R"({"adapters":[{"board":9}]})", allBound), ScenarioError);
  EXPECT_THROW(Driver(clock, R"({"adapters":[{"board":0,"aal":{"nonsense":1}}]})", allBound),
               ScenarioError);
  EXPECT_THROW(Driver(clock, R"({"adapters":[{"board":0,"vcs":[{"vci":70000}]}]})", allBound),
               ScenarioError);
}

}  // namespace
}  // namespace sim
