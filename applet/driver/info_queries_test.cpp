// The information getters end to end against an in-process driver: what
// each sends, what it answers, and the state texts and lamps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dai/fake_driver_testing.h"
#include "applet/driver/info_queries.h"
#include "applet/driver/state_text.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"

namespace {

// Each test gets a fresh FakeDriver, whose journal keeps every record sent. It also gets log_,
// which receives all appletLog output so tests can compare the exact console text.
class InfoTest : public ::testing::Test {
 protected:
  void SetUp() override { appletLog.attach(log_.rdbuf()); }
  void TearDown() override {
    appletLog.detach();
    // traceDaiCalls is a global; resetting it keeps a test that turns the trace on from adding
    // trace lines to later tests' logs.
    traceDaiCalls = 0;
  }
  // Header of the i-th record the driver received; at() throws when fewer were sent, so a missing
  // send fails the test.
  const req_param_t& sent(std::size_t i = 0) const { return FakeDriver::header(driver.journal.at(i)); }
  std::ostringstream log_;
  FakeDriver driver;
};

// Reading the boards as the main dialog does, with the trace on: the
// exchange as the console shows it.
TEST_F(InfoTest, BoardsStateTracedEndToEnd) {
  traceDaiCalls = 1;
  // The answer writes a brds_state at byte 16, right behind the 16-byte header, which is where
  // data() and so the returned pointer read from.
  driver.answer = [](FakeDriver::Record& r) {
    brds_state s{};
    s.nbrds = 2;
    s.brds_present = 0x0005;
    std::memcpy(&r[16], &s, sizeof s);
    return true;
  };
  aalInfo aal(driver.handle, 0);
  brds_state* state = aal.getBoardsState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->nbrds, 2);
  EXPECT_EQ(state->brds_present, 0x0005);
  // query logs the name line before send traces. Size:32 is the header plus the reply body from
  // setDataSize, which also sets SzIO to the header alone, so no dump follows. Resp:57005 is the
  // REQ_NOT_SERVICED preset from send; the answer line differs only by the 0 written back.
  EXPECT_EQ(log_.str(),
            "GET_BRDS_STATE\n"
            "-> Prim:129 Type:1 Link:0 Unit:0 Size:32 SzIO:16 RowM:1 NRow:0 Resp:57005\n"
            "<- Prim:129 Type:1 Link:0 Unit:0 Size:32 SzIO:16 RowM:1 NRow:0 Resp:0\n");
}

TEST_F(InfoTest, SimpleQueriesSendTheirKindAndSize) {
  struct Case {
    std::function<std::uint8_t*()> get;
    std::uint16_t prim, type, size;
    const char* name;
  };
  aalInfo aal(driver.handle, 0);
  lecInfo lec(driver.handle, 0, 2);
  lesInfo les(driver.handle, 0);
  lecsInfo lecs(driver.handle, 0);
  ip1577Info ip(driver.handle, 0);
  mpcInfo mpc(driver.handle, 0);
  // Each size is header plus reply body, e.g. GET_LEC_STATS 2672 = 16 + 2656.
  const Case cases[] = {
      {[&] { return aal.getAalDriverStats(); }, 0x81, 3, 116, "GET_AAL_DRV_STATS"},
      {[&] { return reinterpret_cast<std::uint8_t*>(aal.getSuniStats()); }, 0x81, 4, 384,
       "GET_SUNI_STATS"},
      {[&] { return reinterpret_cast<std::uint8_t*>(aal.getPackageRev()); }, 0x81, 5, 56,
       "GET_PACKAGE_REV"},
      {[&] { return lec.getLecState(); }, 0x14, 1, 32, "GET_LEC_STATE"},
      {[&] { return lec.getLecStats(); }, 0x14, 2, 2672, "GET_LEC_STATS"},
      {[&] { return les.getLesState(); }, 0x15, 1, 28, "GET_LES_STATE"},
      {[&] { return les.getLesStats(); }, 0x15, 2, 132, "GET_LES_STATS"},
      {[&] { return lecs.getLecsState(); }, 0x16, 1, 24, "GET_LECS_STATE"},
      {[&] { return lecs.getLecsStats(); }, 0x16, 2, 64, "GET_LECS_STATS"},
      {[&] { return ip.getIpState(); }, 0x42, 1, 32, "GET_IP_STATE"},
      {[&] { return ip.getIpStats(); }, 0x42, 2, 176, "GET_IP_STATS"},
      {[&] { return mpc.getLecCounters(); }, 0x101, 7, 56, "GET_MPC_LEC_CNTRS"},
  };
  for (const Case& c : cases) {
    // Clearing log and journal per case checks each getter alone: one record and, with the trace
    // off, one name line.
    log_.str("");
    driver.journal.clear();
    EXPECT_NE(c.get(), nullptr) << c.name;
    ASSERT_EQ(driver.journal.size(), 1u) << c.name;
    EXPECT_EQ(sent().primitive, c.prim) << c.name;
    EXPECT_EQ(sent().type, c.type) << c.name;
    EXPECT_EQ(sent().size, c.size) << c.name;
    EXPECT_EQ(sent().sizeInOut, 16) << c.name;
    EXPECT_EQ(sent().row_marker, 1) << c.name;
    EXPECT_EQ(log_.str(), std::string(c.name) + "\n");
  }
  EXPECT_EQ(sent().primitive, 0x101);
}

TEST_F(InfoTest, BoardMacAddrSendsTheBoardCountedFromOne) {
  driver.answer = [](FakeDriver::Record& r) {
    const std::uint8_t mac[6] = {0x00, 0xA0, 0x3E, 0x01, 0x02, 0x03};
    std::memcpy(&r[17], mac, 6);
    return true;
  };
  aalInfo aal(driver.handle, 0);
  // A larger request on the same object goes first, so the MAC request reuses a buffer that
  // already carried an answer; the checks below show none of it is sent as input.
  aal.getSuniStats();  // leaves answer bytes in the buffer
  driver.journal.clear();
  brds_macaddr* mac = aal.getBoardMacAddr(0);
  ASSERT_NE(mac, nullptr);
  // Unlike the plain queries, all 32 bytes are input: the header plus a body whose first byte is
  // the board.
  EXPECT_EQ(sent().size, 32);
  EXPECT_EQ(sent().sizeInOut, 32);
  EXPECT_EQ(driver.journal[0][16], 1);
  for (int i = 17; i < 32; ++i) EXPECT_EQ(driver.journal[0][i], 0) << i;  // no stale input
  EXPECT_EQ(mac->mac[1], 0xA0);
  EXPECT_EQ(mac->mac[5], 0x03);
}

TEST_F(InfoTest, BoardGettersSetTheLinkAndKeepIt) {
  // The getter's link replaces the constructor's and unit becomes 0; both stay in the header after
  // the send, so a later request from this object goes out with them unless it sets its own.
  aalInfo aal(driver.handle, 5, 2);
  ASSERT_NE(aal.getRlsStatus(3), nullptr);
  EXPECT_EQ(sent().link, 3);
  EXPECT_EQ(sent().unit, 0);
  EXPECT_EQ(sent().size, 20);
  EXPECT_EQ(aal.header()->link, 3);
  EXPECT_EQ(aal.header()->unit, 0);

  vccInfo vcc(driver.handle, 0, 4);
  ASSERT_NE(vcc.getBoardInfo(6), nullptr);
  EXPECT_EQ(sent(1).primitive, 0x01);
  EXPECT_EQ(sent(1).type, 5);
  EXPECT_EQ(sent(1).link, 6);
  EXPECT_EQ(sent(1).size, 28);
}

TEST_F(InfoTest, LinkUnitFormsSetBothFirst) {
  lecInfo lec(driver.handle, 0, 0);
  // The two-argument forms set link and unit through setLinkUnit before sending.
  ASSERT_NE(lec.getLecStats(1, 15), nullptr);
  EXPECT_EQ(sent().link, 1);
  EXPECT_EQ(sent().unit, 15);
  driver.answer = [](FakeDriver::Record& r) {
    FakeDriver::header(r).nrows = 42;
    return true;
  };
  // getNRows sends a header-only record (setDataSize(0), hence size 16) of the count type and
  // returns the nrows the driver wrote back, 42 here.
  EXPECT_EQ(lec.getLecTableNRows(2, 3), 42);
  EXPECT_EQ(sent(1).type, 3);
  EXPECT_EQ(sent(1).link, 2);
  EXPECT_EQ(sent(1).size, 16);
}

TEST_F(InfoTest, GlobalCountersNoteAnUnusedLink) {
  // The argument-less call logs a notice of the unused construction link 2 before the name line;
  // the explicit (0, 0) call logs only the name.
  mpcInfo mpc(driver.handle, 2);
  ASSERT_NE(mpc.getGlobalCounters(), nullptr);
  EXPECT_EQ(log_.str(), "*** Link value NOT used: 2\nGET_MPC_GLB_CNTRS\n");
  log_.str("");
  ASSERT_NE(mpc.getGlobalCounters(0, 0), nullptr);
  EXPECT_EQ(log_.str(), "GET_MPC_GLB_CNTRS\n");
}

TEST_F(InfoTest, LinkStatusUsesTheSignallingRecord) {
  driver.answer = [](FakeDriver::Record& r) {
    // The signalling header is 24 bytes, as SzIO shows below, so its fields start at offset 24
    // rather than 16.
    r[24 + 2] = 2;     // ILMI registered
    r[24 + 3] = 9;     // SSCOP ready
    r[24 + 4] = 1;     // signalling ready
    r[24 + 9] = 0x47;  // first address byte
    return true;
  };
  sigInfo sig(driver.handle, 1);
  sigLinkStatus_s* st = sig.getLinkStatus();
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(sent().primitive, 0x21);
  EXPECT_EQ(sent().type, 1);
  EXPECT_EQ(sent().size, 320);
  EXPECT_EQ(sent().sizeInOut, 24);
  EXPECT_EQ(sig.capacity(), 320);
  EXPECT_EQ(st->ilmi, 2);
  EXPECT_EQ(st->saal, 9);
  EXPECT_EQ(st->sig, 1);
  EXPECT_EQ(st->atmAddr.nmbStr[0], 0x47);
  EXPECT_STREQ(sscopStateText(st->saal), "Data transfer ready");
}

TEST_F(InfoTest, FindVcWalksTheLastVcTableOnly) {
  vccInfo vcc(driver.handle, 0);
  EXPECT_EQ(vcc.findVc(0), nullptr);  // nothing read yet
  // Type 3 is the row count and answers 3; any other request gets three 44-byte rows with VCIs 32,
  // 33, 34 in their first two bytes and 100 + i at row byte 16.
  driver.answer = [](FakeDriver::Record& r) {
    req_param_t& h = FakeDriver::header(r);
    if (h.type == 3) {
      h.nrows = 3;
      return true;
    }
    for (std::uint16_t i = 0; i < 3; ++i) {
      const std::uint16_t vci = 32 + i;
      std::memcpy(&r[16 + i * 44], &vci, 2);
      r[16 + i * 44 + 16] = static_cast<std::uint8_t>(100 + i);
    }
    h.nrows = 3;
    return true;
  };
  ASSERT_NE(vcc.getVcTable(), nullptr);
  // VCI 33 is row 1, so its byte 16 holds 101.
  std::uint8_t* row = vcc.findVc(33);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row[16], 101);
  EXPECT_EQ(vcc.findVc(40), nullptr);
  // A row count alone leaves no table to search, whatever nrows says.
  EXPECT_EQ(vcc.getVcTableNRows(0, 0), 3);
  EXPECT_EQ(vcc.findVc(33), nullptr);
  // So does a VC-table read that failed.
  driver.answer = [](FakeDriver::Record&) { return false; };
  EXPECT_EQ(vcc.getVcTableRows(1, 3), nullptr);
  EXPECT_EQ(vcc.findVc(33), nullptr);  // the stale rows are still in the buffer
}

// Each text table answers "XXXX" for a value it has no entry for, negatives included; 255 has its
// own "Not configured" text for SSCOP and ILMI.
TEST(StateText, TablesAndUnknownValues) {
  struct Case {
    const char* got;
    const char* want;
  } cases[] = {
      {mtuText(1), "1516"},
      {mtuText(4), "18190"},
      {mtuText(5), "XXXX"},
      {lanTypeText(2), "Token Ring"},
      {lanTypeText(0), "XXXX"},
      {lesClientStateText(3), "Active"},
      {lesClientStateText(-1), "XXXX"},
      {sscopStateText(0), "SSCOP Idle"},
      {sscopStateText(10), "XXXX"},
      {sscopStateText(255), "SSCOP Not configured"},
      {sigStateText(1), "Signalling Ready"},
      {sigStateText(2), "XXXX"},
      {ilmiStateText(3), "ILMI Static Registration"},
      {ilmiStateText(255), "ILMI Not configured"},
      {arpEntryStateText(5), "Reverifying connection"},
      {arpEntryStateText(6), "XXXX"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.got, c.want);
}

TEST(StateText, Lamps) {
  struct Case {
    int (*led)(std::uint8_t);
    std::uint8_t input;
    int want;
  } cases[] = {
      {ilmiLedState, 0, 0},   {ilmiLedState, 255, 0}, {ilmiLedState, 2, 2},
      {ilmiLedState, 3, 2},   {ilmiLedState, 1, 1},   {saalLedState, 255, 0},
      {saalLedState, 9, 2},   {saalLedState, 10, 1},  {saalLedState, 0, 1},
      {sigLedState, 255, 0},  {sigLedState, 1, 2},    {sigLedState, 0, 1},
  };
  // int{} makes gtest print the uint8_t input as a number, not a character.
  for (const Case& c : cases) EXPECT_EQ(c.led(c.input), c.want) << int{c.input};
}

}  // namespace
