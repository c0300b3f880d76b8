// The driver records' layout, the name tables and the device calls.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "dai/dai_api.h"
#include "dai/dai_records.h"
#include "dai/fake_driver_testing.h"

namespace {

// Compares each record's sizeof with the size the driver works with; EXPECT rather than ASSERT
// lets every row be checked, and the streamed name tells which record differs.
TEST(DaiRecords, SizesAsTheDriverExpects) {
  struct Row {
    const char* name;
    std::size_t size, expected;
  };
  const Row rows[] = {
      {"req_param_t", sizeof(req_param_t), 16},     {"SigDaiMsgHdr", sizeof(SigDaiMsgHdr), 24},
      {"daiMsg_s", sizeof(daiMsg_s), 320},          {"sigPortCfg_s", sizeof(sigPortCfg_s), 296},
      {"q2931Def", sizeof(q2931Def), 140},          {"ilmiDef", sizeof(ilmiDef), 100},
      {"sigRateDef", sizeof(sigRateDef), 52},       {"mibTableDefs", sizeof(mibTableDefs), 12},
      {"sigLinkStatus_s", sizeof(sigLinkStatus_s), 29},
      {"sigAtmMib_s", sizeof(sigAtmMib_s), 92},     {"brds_state", sizeof(brds_state), 16},
      {"brds_macaddr", sizeof(brds_macaddr), 16},   {"package_rev", sizeof(package_rev), 40},
      {"brd_info", sizeof(brd_info), 12},           {"rls_status", sizeof(rls_status), 4},
      {"suni_stats", sizeof(suni_stats), 368},      {"lec_req", sizeof(lec_req), 212},
      {"brdg_pvc_req", sizeof(brdg_pvc_req), 60},   {"les_req", sizeof(les_req), 52},
      {"lecs_req", sizeof(lecs_req), 44},           {"ip1577_req", sizeof(ip1577_req), 436},
      {"ip_pvc_req", sizeof(ip_pvc_req), 56},       {"rls_req", sizeof(rls_req), 12},
  };
  for (const Row& r : rows) EXPECT_EQ(r.size, r.expected) << r.name;
}

TEST(DaiRecords, HeaderIsLittleEndianWithoutPadding) {
  // The nine fields take 2+2+1+1+2+2+2+2+2 = 16 bytes, so the record has no padding; each 16-bit
  // field is stored low byte first, e.g. 0x0102 becomes 02 01 and 0xDEAD becomes AD DE.
  const req_param_t h{0x0102, 0x0304, 0x05, 0x06, 0x0708, 0x090A, 0x0B0C, 0x0D0E, 0xDEAD};
  const std::uint8_t expected[16] = {0x02, 0x01, 0x04, 0x03, 0x05, 0x06, 0x08, 0x07,
                                     0x0A, 0x09, 0x0C, 0x0B, 0x0E, 0x0D, 0xAD, 0xDE};
  EXPECT_EQ(0, std::memcmp(&h, expected, sizeof expected));
}

TEST(DaiNameTables, RequestKindsHoldTheDriversPairsOnce) {
  std::set<std::pair<int, int>> seen;
  std::size_t rows = 0;
  // Walks the table up to the row whose desc is null, counting rows; a false insert result means
  // the (prim, type) pair was already seen, and the message names that row.
  for (const dai_desc* d = dai_reqprims; d->desc != nullptr; ++d, ++rows) {
    EXPECT_TRUE(seen.insert({d->prim, d->type}).second) << d->desc;
  }
  // The count must match DAI_REQPRIMS_COUNT, since lookups take the row at that index as the end
  // row.
  EXPECT_EQ(rows, DAI_REQPRIMS_COUNT);
  // The driver's order of families: VC first, the framer's per-VC kinds last.
  EXPECT_STREQ(dai_reqprims[0].desc, "GET_VC_TBL_NROWS");
  EXPECT_STREQ(dai_reqprims[rows - 1].desc, "GET_ERR_STATS");
  // The end row is all zero, not just null in desc.
  const dai_desc& end = dai_reqprims[rows];
  EXPECT_EQ(end.prim, 0);
  EXPECT_EQ(end.type, 0);
}

TEST(DaiNameTables, LookUps) {
  struct Case {
    std::uint16_t prim, type;
    const char* name;  // null: not named
  } cases[] = {
      {0x81, 1, "GET_BRDS_STATE"},
      {0x17, 47, "leArpAtmAddress"},
      {0x18, 1, "leArpAtmAddress"},
      {0x81, 7, "GET_RZEPH_CER_STATS"},
      {0x41, 4, "IP1577_PVCADD"},
      {0x22, 2, "DaiSigPortCfg"},
      // Applet-only names and the unnamed kinds.
      {0x01, 5, nullptr},
      {0x11, 4, nullptr},
      {0x11, 7, nullptr},
      {0x21, 11, nullptr},
      {0x82, 5, nullptr},
      {0x101, 8, nullptr},
      {0x81, 15, nullptr},
  };
  // 0x17/47 and 0x18/1 both give "leArpAtmAddress", so names may repeat while each pair stays
  // unique.
  for (const Case& c : cases) {
    const char* got = dai_reqprim_name(c.prim, c.type);
    if (c.name) {
      EXPECT_STREQ(got, c.name) << c.prim << "/" << c.type;
    } else {
      EXPECT_EQ(got, nullptr) << c.prim << "/" << c.type;
      // A miss ends at the all-zero end row.
      EXPECT_EQ(dai_lookup(dai_reqprims, c.prim, c.type), &dai_reqprims[DAI_REQPRIMS_COUNT]);
    }
  }
  EXPECT_STREQ(dai_reqerr_name(0), "DAI_SUCCESS");
  EXPECT_STREQ(dai_reqerr_name(143), "Can't find entry for LEC MAC");
  EXPECT_STREQ(dai_reqerr_name(170), "IP1577 not readyfor PVC");
  // 0xDEAD is the status a request carries before the driver answers; 100 and 333 have no row.
  EXPECT_STREQ(dai_reqerr_name(0xDEAD), "REQ_NOT_SERVICED");
  EXPECT_EQ(dai_reqerr_name(100), nullptr);
  EXPECT_EQ(dai_lookup(dai_reqerrs, 333, 0), &dai_reqerrs[DAI_REQERRS_COUNT]);
}

TEST(DaiDevice, OpenSendClose) {
  HANDLE h = nullptr;
  // With no device registered the open fails, and the handle is overwritten with
  // INVALID_HANDLE_VALUE rather than left as passed.
  EXPECT_EQ(dai_open(0, 0, &h), -1);  // no driver loaded
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);

  FakeDriver driver;
  // The constructor registers the device and then opens it through dai_open.
  ASSERT_NE(driver.handle, INVALID_HANDLE_VALUE);
  // Byte 16 is the first body byte after the 16-byte header, so a 0x5A seen there later shows the
  // driver's output was copied back to the caller.
  driver.answer = [](FakeDriver::Record& r) {
    r[16] = 0x5A;
    return true;
  };
  // A 16-byte header plus 4 body bytes gives a 20-byte record; starting the status as
  // REQ_NOT_SERVICED lets the check below show that the driver's DAI_SUCCESS came back.
  std::uint8_t record[20] = {};
  auto* hdr = reinterpret_cast<req_param_t*>(record);
  *hdr = req_param_t{0x82, 2, 1, 0, 20, 20, 0, 0, REQ_NOT_SERVICED};
  EXPECT_EQ(dai_req(driver.handle, record, nullptr), 0);
  ASSERT_EQ(driver.journal.size(), 1u);
  EXPECT_EQ(driver.journal[0].size(), 20u);  // both lengths are the header's size
  EXPECT_EQ(hdr->resp_status, DAI_SUCCESS);
  EXPECT_EQ(record[16], 0x5A);

  // A false answer fails the device call, so dai_req returns -1.
  driver.answer = [](FakeDriver::Record&) { return false; };
  // The status is reset so that the check after the failing call can tell whether anything was
  // copied back.
  hdr->resp_status = REQ_NOT_SERVICED;
  EXPECT_EQ(dai_req(driver.handle, record, nullptr), -1);
  EXPECT_EQ(hdr->resp_status, REQ_NOT_SERVICED);  // a failed call writes nothing back
  // Closing an invalid handle returns -1; the real handle is closed by FakeDriver's destructor
  // when the test ends.
  EXPECT_EQ(dai_close(0, INVALID_HANDLE_VALUE), -1);
}

}  // namespace
