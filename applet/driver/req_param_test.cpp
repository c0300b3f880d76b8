// The request trace, the request objects and the chunked table read,
// against an in-process driver.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dai/dai_records.h"
#include "applet/driver/enabler.h"
#include "dai/fake_driver_testing.h"
#include "applet/driver/info_queries.h"
#include "applet/driver/req_trace.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"

namespace {

// Captures appletLog; the trace switch is on only where a test sets it.
class RequestTest : public ::testing::Test {
 protected:
  void SetUp() override { appletLog.attach(log_.rdbuf()); }
  void TearDown() override {
    appletLog.detach();
    // Reset so the global trace switch cannot leak into the next test.
    traceDaiCalls = 0;
  }
  std::string log() const { return log_.str(); }
  std::ostringstream log_;
  FakeDriver driver;
};

// ------------------------------------------------------------------ trace

TEST_F(RequestTest, QueryTracesTwoHeaderLinesOnly) {
  traceDaiCalls = 1;
  aalInfo aal(driver.handle, 0);
  // GET_RLS_STATUS has a 4-byte reply body (size 20) and SzIO 16, the header alone, so traceRecord
  // prints the two header lines without a dump.
  ASSERT_NE(aal.getRlsStatus(1), nullptr);
  EXPECT_EQ(log(),
            "GET_RLS_STATUS\n"
            "-> Prim:129 Type:16 Link:1 Unit:0 Size:20 SzIO:16 RowM:1 NRow:0 Resp:57005\n"
            "<- Prim:129 Type:16 Link:1 Unit:0 Size:20 SzIO:16 RowM:1 NRow:0 Resp:0\n");
}

TEST_F(RequestTest, ShortConfigurationRecordDumpsOneLine) {
  traceDaiCalls = 1;
  // Built directly with sizeInOut 20: the input bound min(sizeInOut, size, capacity) = 20 exceeds
  // the 16-byte header, so the 4 body bytes are dumped after each header line.
  reqParam r(driver.handle, 0x82, 2, 0, 0, 20, 20, 0, 0, REQ_NOT_SERVICED);
  const std::uint8_t body[4] = {'A', 'b', 0x01, 0xFF};
  std::memcpy(r.data(), body, 4);
  ASSERT_EQ(r.send(), 0);
  // The hex column is padded so the character column keeps its place; 0x01 and 0xFF print as dots.
  // The answer repeats the dump since the driver left the body as it was.
  const std::string dump = "   Data:416201ff " + std::string(26, ' ') + "Ab..\n";
  EXPECT_EQ(log(),
            "-> Prim:130 Type:2 Link:0 Unit:0 Size:20 SzIO:20 RowM:0 NRow:0 Resp:57005\n" + dump +
                "<- Prim:130 Type:2 Link:0 Unit:0 Size:20 SzIO:20 RowM:0 NRow:0 Resp:0\n" + dump);
}

TEST_F(RequestTest, HexDumpLinesAndCharacters) {
  std::uint8_t bytes[21];
  // 21 bytes: one full line of 16 in four groups of 4, then an indented continuation line with the
  // 5 left over.
  for (int i = 0; i < 21; ++i) bytes[i] = static_cast<std::uint8_t>(0x70 + i);  // 'p'..0x84
  std::ostringstream out;
  printHexDump(out, bytes, 21);
  out << 10;  // left decimal
  // 0x7F prints as itself, 0x80 to 0x84 as dots.
  EXPECT_EQ(out.str(),
            "   Data:70717273 74757677 78797a7b 7c7d7e7f pqrstuvwxyz{|}~\x7f\n"
            "        80818283 84" +
                std::string(2 * 11 + 2, ' ') + ".....10");
}

TEST_F(RequestTest, FailedCallStillTracesTheAnswerLine) {
  traceDaiCalls = 1;
  // send still writes the answer line after a failed call, with the 57005 preset still in place.
  driver.answer = [](FakeDriver::Record&) { return false; };
  aalInfo aal(driver.handle, 2);
  EXPECT_EQ(aal.getBoardsState(), nullptr);
  EXPECT_NE(log().find("<- Prim:129 Type:1 Link:2 Unit:0 Size:32 SzIO:16 RowM:1 NRow:0 "
                       "Resp:57005\n"),
            std::string::npos)
      << log();
}

TEST_F(RequestTest, SignallingDumpStartsBehindItsLongHeader) {
  traceDaiCalls = 1;
  // sigRequest's header is longer than req_param_t, so the dump begins at body.raw[0], not at
  // record byte 16.
  sigRequest sig(driver.handle, 1);
  daiMsg_s* m = sig.msg();
  m->body.raw[0] = 'Q';
  m->body.raw[295] = 'Z';
  ASSERT_EQ(sig.enable(), 0);
  const std::string text = log();
  // 296 body bytes: 18 full lines and one of 8, starting with the body.
  EXPECT_NE(text.find("   Data:51000000 "), std::string::npos) << text;
  // The last line holds body bytes 288 to 295, ending in 'Z', padded for the 8 missing bytes.
  EXPECT_NE(text.find("        00000000 0000005a " + std::string(2 * 8 + 2, ' ') + ".......Z\n"),
            std::string::npos)
      << text;
}

TEST_F(RequestTest, AnswerClaimingMoreInputDumpsNoByteBeyondTheRecord) {
  traceDaiCalls = 1;
  driver.answer = [](FakeDriver::Record& r) {
    // The answer claims SzIO 0xFFFF; traceRecord still bounds the dump by the record's size of 20
    // and its capacity, so only 4 zeroed bytes follow.
    FakeDriver::header(r).sizeInOut = 0xFFFF;
    return true;
  };
  reqParam r(driver.handle, 0x82, 2, 0, 0, 20, 20, 0, 0, REQ_NOT_SERVICED);
  ASSERT_EQ(r.send(), 0);
  const std::string text = log();
  const auto answer = text.find("<- ");
  ASSERT_NE(answer, std::string::npos);
  EXPECT_NE(text.find("   Data:00000000 " + std::string(26, ' ') + "....\n", answer),
            std::string::npos)
      << text;
}

TEST_F(RequestTest, NoTraceWhileTheSwitchIsOff) {
  aalInfo aal(driver.handle, 0);
  ASSERT_NE(aal.getPackageRev(), nullptr);
  EXPECT_EQ(log(), "GET_PACKAGE_REV\n");
}

// -------------------------------------------------------- request objects

// A table answer's rows: as many as it counts, no more than its record
// holds (its size, and never past the buffer).
TEST(RequestRows, HeldRowsAreBoundedByTheCountTheSizeAndTheBuffer) {
  // Traced through rowsHeld with 10-byte rows: size 56 leaves a 40-byte body, 4 rows, so count 9
  // yields 4 and count 3 yields 3; size 41 leaves 25 bytes, 2 rows; size 200 is cut to the 56-byte
  // capacity, 4 rows; size 10 is under the header, 0 rows; count 0 yields 0.
  constexpr std::uint16_t kRecord = 16 + 40;  // room for four 10-byte rows
  const struct {
    std::uint16_t size, nrows;
    std::size_t held;
  } cases[] = {
      {kRecord, 9, 4}, {kRecord, 3, 3}, {16 + 25, 9, 2}, {200, 9, 4}, {10, 9, 0}, {kRecord, 0, 0},
  };
  for (const auto& c : cases) {
    reqParam r(INVALID_HANDLE_VALUE, 0, 0, 0, 0, kRecord, kRecord, 0, 0, 0);
    r.header()->size = c.size;
    r.header()->nrows = c.nrows;
    EXPECT_EQ(r.rowsHeld(10), c.held) << c.size << " " << c.nrows;
  }
  struct Row {
    std::uint8_t bytes[10];
  };
  reqParam r(INVALID_HANDLE_VALUE, 0, 0, 0, 0, kRecord, kRecord, 0, 0, 0);
  // Body byte b holds b; rowsAs copies min(3, 4) = 3 rows, so row 2's last byte is body byte 29.
  for (int b = 0; b < 40; ++b) r.data()[b] = static_cast<std::uint8_t>(b);
  r.header()->nrows = 3;
  const std::vector<Row> rows = r.rowsAs<Row>();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].bytes[9], 29);
}

TEST_F(RequestTest, EnableAfterDisableSendsTheFullSizeAgain) {
  lecRequest lec(driver.handle, 1, 3);
  // The 16-byte disable goes first, so the enable shows it sends the full record again.
  ASSERT_EQ(lec.disable(), 0);
  ASSERT_EQ(lec.enable(), 0);
  ASSERT_EQ(driver.journal.size(), 2u);
  const req_param_t& off = FakeDriver::header(driver.journal[0]);
  const req_param_t& on = FakeDriver::header(driver.journal[1]);
  EXPECT_EQ(off.type, 2);
  EXPECT_EQ(off.size, 16);
  EXPECT_EQ(on.type, 1);
  EXPECT_EQ(on.size, 228);
  EXPECT_EQ(on.sizeInOut, 228);
  // The journal entry's own length shows all 228 bytes reached the driver, not just the size
  // field.
  EXPECT_EQ(driver.journal[1].size(), 228u);
  EXPECT_EQ(on.link, 1);
  EXPECT_EQ(on.unit, 3);
  EXPECT_EQ(on.row_marker, 0);
  EXPECT_EQ(log().find("Increasing"), std::string::npos);  // built at the enable size
}

TEST_F(RequestTest, ConfigurationClassesCarryTheirFamiliesAndSizes) {
  struct Case {
    std::unique_ptr<Enabler> request;
    std::uint16_t prim, size, disableType;
  };
  // Each enable sends type 1 at its class's full size; each disable a 16-byte header-only record
  // of type 0 for phy and sig and 2 for the rest.
  Case cases[] = {
      {std::make_unique<phyRequest>(driver.handle, 0), 0x82, 32, 0},
      {std::make_unique<sigRequest>(driver.handle, 0), 0x22, 320, 0},
      {std::make_unique<lecRequest>(driver.handle, 0), 0x11, 228, 2},
      {std::make_unique<lesRequest>(driver.handle, 0), 0x12, 68, 2},
      {std::make_unique<lecsRequest>(driver.handle, 0), 0x13, 60, 2},
      {std::make_unique<ip1577Request>(driver.handle, 0), 0x41, 452, 2},
  };
  for (Case& c : cases) {
    ASSERT_EQ(c.request->enable(), 0);
    ASSERT_EQ(c.request->disable(), 0);
  }
  ASSERT_EQ(driver.journal.size(), 12u);
  for (std::size_t i = 0; i < 6; ++i) {
    const req_param_t& on = FakeDriver::header(driver.journal[2 * i]);
    const req_param_t& off = FakeDriver::header(driver.journal[2 * i + 1]);
    EXPECT_EQ(on.primitive, cases[i].prim);
    EXPECT_EQ(on.size, cases[i].size);
    EXPECT_EQ(on.type, 1);
    EXPECT_EQ(off.size, 16);
    EXPECT_EQ(off.type, cases[i].disableType);
  }
}

TEST_F(RequestTest, NewBuffersAreZeroedAndKeepTheHeader) {
  lecInfo lec(driver.handle, 2, 5);
  // 2672 = 16 + 2656; reserve allocates a new zeroed buffer, and setDataSize copies the header out
  // and back so primitive, link and unit survive.
  lec.setDataSize(2656);
  EXPECT_GE(lec.capacity(), 2672);
  EXPECT_EQ(lec.header()->primitive, 0x14);
  EXPECT_EQ(lec.header()->link, 2);
  EXPECT_EQ(lec.header()->unit, 5);
  EXPECT_EQ(lec.header()->size, 2672);
  EXPECT_EQ(lec.header()->sizeInOut, 16);
  for (std::size_t i = 0; i < 2656; ++i) ASSERT_EQ(lec.data()[i], 0) << i;
}

// ------------------------------------------------------------- table read

// A driver table of `rows` rows of `rowSize` bytes (each byte of row i is
// i + 1), read from a position kept between answers.
struct TableDriver {
  std::uint16_t countType, tableType;
  std::size_t rowSize;
  std::uint16_t rows;
  int failPass = -1;               // this pass's device call fails
  std::uint16_t lastStatus = 0;    // resp_status of the last pass
  std::uint16_t overAnswer = 0;    // claim this many rows instead
  // pos is the next row to hand out and persists across calls, so chunk requests continue through
  // the table; a failed pass does not move it.
  std::size_t pos = 0;
  int passes = 0;

  bool operator()(FakeDriver::Record& r) {
    req_param_t& h = FakeDriver::header(r);
    if (h.type == countType) {
      h.nrows = rows;
      return true;
    }
    if (h.type != tableType) return false;
    const int pass = passes++;
    if (pass == failPass) return false;
    // Room comes from the length of the record the driver got, so a pass never writes past it.
    const std::size_t room = (r.size() - 16) / rowSize;
    std::size_t n = std::min<std::size_t>({h.nrows, room, rows - pos});
    for (std::size_t i = 0; i < n; ++i) {
      // Every byte of row i holds (i + 1) & 0xFF, so row 909 reads 909 & 0xFF.
      std::memset(&r[16 + i * rowSize], static_cast<int>((pos + i + 1) & 0xFF), rowSize);
    }
    pos += n;
    h.nrows = overAnswer ? overAnswer : static_cast<std::uint16_t>(n);
    // Only the pass that hands out the last row sets lastStatus, which a chunked read then finds
    // in resp_status.
    if (pos >= rows) h.resp_status = lastStatus;
    return true;
  }
};

class TableReadTest : public RequestTest {
 protected:
  TableDriver& serve(std::uint16_t rows) {
    // Count type 3, table type 4, rows of LEC_TBL_ROW bytes; the returned reference lets a test
    // set failPass or overAnswer afterwards.
    table_ = TableDriver{3, 4, LEC_TBL_ROW, rows};
    // Capturing this, not a copy, lets later changes to table_ reach the driver.
    driver.answer = [this](FakeDriver::Record& r) { return table_(r); };
    return table_;
  }
  std::size_t tableRequests() const {
    std::size_t n = 0;
    for (const auto& r : driver.journal) n += FakeDriver::header(r).type == 4;
    return n;
  }
  TableDriver table_{};
  lecInfo lec{driver.handle, 0, 1};
};

TEST_F(TableReadTest, EmptyTableSendsOnlyTheRowCount) {
  // getNRows answers 0, so readTable returns null before any table request.
  serve(0);
  EXPECT_EQ(lec.getLecTable(), nullptr);
  ASSERT_EQ(driver.journal.size(), 1u);
  EXPECT_EQ(FakeDriver::header(driver.journal[0]).type, 3);
  EXPECT_EQ(log(), "GET_NROWS\n");
}

TEST_F(TableReadTest, ThirteenRowsTakeOneRequest) {
  // 13 rows of 72 bytes fit one chunk, so the single-request path sends 16 + 936 bytes with no
  // "Incr" line.
  serve(13);
  std::uint8_t* rows = lec.getLecTable();
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(tableRequests(), 1u);
  EXPECT_EQ(FakeDriver::header(driver.journal[1]).size, 16 + 13 * 72);
  EXPECT_EQ(lec.header()->nrows, 13);
  EXPECT_EQ(rows[12 * 72], 13);
  EXPECT_EQ(log(), "GET_NROWS\nGET_LEC_TBL\n");
}

TEST_F(TableReadTest, FourteenRowsTakeTwoPassesOfThirteen) {
  // 1008 bytes exceed one chunk; at 13 rows per chunk the loop asks at 0 and 13. The second answer
  // holds 1 row; the 14 gathered rows are copied back, giving nrows 14 and size 16 + 1008.
  serve(14);
  std::uint8_t* rows = lec.getLecTable();
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(tableRequests(), 2u);
  for (std::size_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(FakeDriver::header(driver.journal[i]).nrows, 13);
    EXPECT_EQ(FakeDriver::header(driver.journal[i]).size, 16 + 13 * 72);
  }
  EXPECT_EQ(lec.header()->nrows, 14);
  EXPECT_EQ(lec.header()->size, 16 + 14 * 72);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(rows[i * 72 + 71], i + 1) << i;
  EXPECT_EQ(log(), "GET_NROWS\nIncr GET_LEC_TBL\nIncr GET_LEC_TBL\n");
}

TEST_F(TableReadTest, FailedFirstPassLosesOnlyItsRows) {
  // The failed pass leaves the driver's position at 0, so the second pass serves rows 1 to 13, the
  // only rows gathered.
  serve(14).failPass = 0;
  std::uint8_t* rows = lec.getLecTable();
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(tableRequests(), 2u);
  EXPECT_EQ(lec.header()->nrows, 13);  // the second pass's rows only
  EXPECT_EQ(rows[0], 1);
}

TEST_F(TableReadTest, BadLastStatusFailsTheWholeRead) {
  // readRows checks resp_status after the loop, so DAI_VCI_NOT_FOUND on the last pass returns null
  // though 14 rows were copied.
  serve(14).lastStatus = DAI_VCI_NOT_FOUND;
  EXPECT_EQ(lec.getLecTable(), nullptr);
  EXPECT_EQ(tableRequests(), 2u);
}

TEST_F(TableReadTest, FailedLastPassFailsTheWholeRead) {
  serve(14).failPass = 1;  // the status stays at the preset 0xDEAD
  EXPECT_EQ(lec.getLecTable(), nullptr);
}

TEST_F(TableReadTest, AnswerClaimingMoreRowsThanAskedCopiesNoMore) {
  TableDriver& t = serve(30);
  // Each answer claims 500 rows; readRows copies at most 13 per pass and stops at the 30 counted,
  // so the third pass adds only its 4.
  t.overAnswer = 500;
  std::uint8_t* rows = lec.getLecTable();
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(tableRequests(), 3u);  // ceil(30 / 13)
  EXPECT_EQ(lec.header()->nrows, 30);
  EXPECT_EQ(rows[29 * 72], 30);
}

TEST_F(TableReadTest, HugeRowCountIsCappedToOneRecord) {
  serve(65535);
  std::uint8_t* rows = lec.getLecTable();
  ASSERT_NE(rows, nullptr);
  // The count is cut to 909, which takes ceil(909 / 13) = 70 passes.
  constexpr std::size_t most = (65535 - 16) / 72;  // 909
  EXPECT_EQ(lec.header()->nrows, most);
  EXPECT_LE(lec.header()->size, 65535);
  EXPECT_EQ(tableRequests(), (most + 12) / 13);
  EXPECT_EQ(rows[(most - 1) * 72], most & 0xFF);
}

// One record holds 909 LE-ARP rows; a longer table is cut there, and the
// log says so, once a read.
TEST_F(TableReadTest, RowsBeyondOneRecordAreLogged) {
  const std::string line = "*** GET_LEC_TBL: the driver has 910 rows, 909 are read ***\n";
  for (std::uint16_t n : {909, 910}) {
    SCOPED_TRACE(n);
    log_.str("");
    serve(n);
    ASSERT_NE(lec.getLecTable(), nullptr);
    EXPECT_EQ(lec.header()->nrows, 909);
    const std::string log = this->log();
    const auto at = log.find(line);
    EXPECT_EQ(at != std::string::npos, n == 910) << log.substr(0, 200);
    if (at != std::string::npos) {
      EXPECT_EQ(log.find(line, at + 1), std::string::npos);
    }
  }
}

TEST_F(TableReadTest, RowsFromTheCallerSkipTheRowCount) {
  serve(20);
  // row_marker and count go out as given: one 5-row request of 16 + 360 bytes, with no count
  // request.
  std::uint8_t* rows = lec.getLecTableRows(1, 5);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(driver.journal.size(), 1u);
  const req_param_t& sent = FakeDriver::header(driver.journal[0]);
  EXPECT_EQ(sent.row_marker, 1);
  EXPECT_EQ(sent.nrows, 5);
  EXPECT_EQ(sent.size, 16 + 5 * 72);
}

TEST_F(TableReadTest, FailedRowCountReadsNothing) {
  // getNRows zeroes nrows before sending, so the failed count gives 0 and no table request
  // follows.
  driver.answer = [](FakeDriver::Record&) { return false; };
  EXPECT_EQ(lec.getLecTable(), nullptr);
  EXPECT_EQ(driver.journal.size(), 1u);
}

TEST_F(RequestTest, UnchunkedTablesAreOneRequestOfAllRows) {
  // LECS is unchunked: 200 rows of 9 bytes go out as one 1816-byte request.
  TableDriver t{3, 4, LECS_TBL_ROW, 200};
  driver.answer = [&t](FakeDriver::Record& r) { return t(r); };
  lecsInfo lecs(driver.handle, 0);
  ASSERT_NE(lecs.getLecsTable(), nullptr);
  ASSERT_EQ(driver.journal.size(), 2u);
  EXPECT_EQ(FakeDriver::header(driver.journal[1]).size, 16 + 200 * 9);
  EXPECT_EQ(lecs.header()->nrows, 200);
  EXPECT_EQ(log(), "GET_NROWS\nGET_LECS_TBL\n");
}

}  // namespace

// A driver that claims a huge answer into a small buffer: a single-request
// read hands on no more than it asked for and its record holds.
TEST_F(RequestTest, SingleRequestAnswerIsClampedToWhatWasAsked) {
  struct Case {
    std::uint16_t size, nrows;
    std::uint16_t wantSize, wantRows;
  };
  constexpr std::uint16_t asked = 16 + 2 * IP_TBL_ROW;  // two rows counted
  // Through readRows' clamp: size 65535 with 1000 rows falls to asked and 2; a one-row size holds
  // 1; size 4 is raised to the 16-byte header, 0 rows; a claim of 1 row is kept.
  for (const Case& c : {Case{65535, 1000, asked, 2}, Case{asked, 1000, asked, 2},
                        Case{16 + IP_TBL_ROW, 2, 16 + IP_TBL_ROW, 1}, Case{4, 2, 16, 0},
                        Case{asked, 1, asked, 1}}) {
    SCOPED_TRACE(std::to_string(c.size) + "/" + std::to_string(c.nrows));
    driver.journal.clear();
    driver.answer = [&c](FakeDriver::Record& r) {
      req_param_t& h = FakeDriver::header(r);
      // Type 3 is the row count and reports 2; the table answer overwrites size and nrows with the
      // case's claim.
      h.nrows = h.type == 3 ? 2 : c.nrows;
      if (h.type != 3) h.size = c.size;
      return true;
    };
    // A fresh object per case carries no buffer or header over.
    ip1577Info ip(driver.handle, 0);
    ASSERT_NE(ip.getIpTable(), nullptr);
    EXPECT_EQ(ip.header()->size, c.wantSize);
    EXPECT_EQ(ip.header()->nrows, c.wantRows);
  }
}
