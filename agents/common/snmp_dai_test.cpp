// The driver request wrappers against an in-process driver: the header they
// send, LEC index splitting, zeroed records, the value mappings, the empty
// table and the failure texts.
#include "agents/common/snmp_dai.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include "agents/common/test_support.h"

namespace {

// An in-process kr7140 that records each request and answers through reply
// (which may edit the record in place, its resp_status already "done" as a
// driver answers); no reply function fails the call.
class Driver {
 public:
  using Reply = std::function<bool(std::vector<std::uint8_t>& record)>;
  // Registers a handler for "kr7140" that checks the code and sizes, keeps a copy of each request
  // in sent, and marks the header done before calling reply, so a reply only writes the values it
  // tests. A null reply, or one that answers false, fails the call and leaves out untouched.
  explicit Driver(Reply reply) : reply_(std::move(reply)) {
    win32::registerDevice("kr7140", [this](DWORD code, const std::vector<std::uint8_t>& in,
                                           DWORD outSize, std::vector<std::uint8_t>& out) {
      EXPECT_EQ(code, DAI_IOCTL);
      // The wrappers use one buffer for the request and the answer, so the answer's size must
      // equal the request's.
      EXPECT_EQ(in.size(), outSize);
      sent.push_back(in);
      std::vector<std::uint8_t> record = in;
      req_param_t done = header(record);
      done.resp_status = DAI_SUCCESS;
      std::memcpy(record.data(), &done, sizeof done);
      // On failure the caller's record keeps the REQ_NOT_SERVICED status it was sent with, as the
      // failure text in FailedCounterRequestNamesKindAndResult shows.
      if (!reply_ || !reply_(record)) return false;
      out = record;
      return true;
    });
  }
  // Registering an empty function removes the device, so a later test that builds no Driver finds
  // no driver to open.
  ~Driver() { win32::registerDevice("kr7140", {}); }
  std::vector<std::vector<std::uint8_t>> sent;

  // The header is the leading req_param_t of 16 bytes; the body starts at byte 16.
  static req_param_t header(const std::vector<std::uint8_t>& r) {
    req_param_t h;
    std::memcpy(&h, r.data(), sizeof h);
    return h;
  }
  // The single-value readers take their answer from the first 32-bit word of the body.
  static void setWord(std::vector<std::uint8_t>& r, std::int32_t v) {
    std::memcpy(r.data() + 16, &v, sizeof v);
  }

 private:
  Reply reply_;
};

// Each test starts from a stream limiter that has written nothing, on the
// steady clock unless the test steps its own.
class SnmpDai : public ::testing::Test {
 protected:
  // Resetting on both sides keeps one test's held-back lines and counts out of the next test.
  void SetUp() override { agent_stream_reset(); }
  void TearDown() override { agent_stream_reset(); }
};

TEST_F(SnmpDai, HeaderAndLecIndexSplit) {
  Driver driver([](std::vector<std::uint8_t>& r) {
    Driver::setWord(r, 7);
    return true;
  });
  EXPECT_EQ(get_lec_state(17, 39), 7);
  ASSERT_EQ(driver.sent.size(), 1u);
  req_param_t h = Driver::header(driver.sent[0]);
  EXPECT_EQ(h.primitive, 0x17);
  EXPECT_EQ(h.type, 39);
  // LEC index 17 is sent as link 17 / 16 = 1 and unit 17 % 16 = 1; the record is the 16-byte
  // header plus one 4-byte word.
  EXPECT_EQ(h.link, 1);
  EXPECT_EQ(h.unit, 1);
  EXPECT_EQ(h.size, 20);
  EXPECT_EQ(h.sizeInOut, 16);
  EXPECT_EQ(h.row_marker, 0);
  EXPECT_EQ(h.nrows, 0);
  EXPECT_EQ(h.resp_status, REQ_NOT_SERVICED);
  // Nothing but zeros follows the header.
  EXPECT_TRUE(std::all_of(driver.sent[0].begin() + 16, driver.sent[0].end(),
                          [](std::uint8_t b) { return b == 0; }));
}

// Each driver word is mapped to a MIB value, or to -1 when it has none: rowstatus sends 7 to 1 and
// 5 to -1, and maxdatafrsz sends 1515 to 1516.
TEST_F(SnmpDai, ValueMappings) {
  std::int32_t driverValue = 0;
  Driver driver([&](std::vector<std::uint8_t>& r) {
    Driver::setWord(r, driverValue);
    return true;
  });
  struct {
    const char* name;
    std::function<int()> call;
    std::vector<std::pair<std::int32_t, int>> cases;
  } const tables[] = {
      {"rowstatus", [] { return get_lec_rowstatus(0); },
       {{7, 1}, {0, 2}, {1, 3}, {3, 3}, {4, 3}, {6, 3}, {2, 6}, {5, -1}, {8, -1}}},
      {"state", [] { return get_lec_state(0, 39); },
       {{0, 1}, {2, 1}, {1, 2}, {3, 3}, {4, 4}, {6, 6}, {7, 7}, {5, -1}}},
      {"respcode", [] { return get_lastfailure_respcode(0); },
       {{0, 1}, {1, 4}, {2, 5}, {3, 3}, {4, 6}, {10, 12}, {20, 13}, {21, 14}, {22, 15}, {23, 3}}},
      {"configmode", [] { return get_lec_configmode(0); }, {{1, 1}, {0, 2}, {2, 2}}},
      {"topology", [] { return get_topo_chng(0); }, {{1, 1}, {0, 2}}},
      {"proxy", [] { return get_lec_proxyclient(0); }, {{0, 2}, {1, 1}, {5, 1}}},
      {"maxdatafrsz", [] { return get_lec_maxdatafrsz(0, 7); }, {{1515, 1516}}},
      {"lantype", [] { return get_lec_lantype(0, 2); }, {{1, 2}, {2, 3}, {0, 1}, {258, 3}}},
  };
  for (const auto& t : tables)
    for (auto [from, to] : t.cases) {
      // driverValue is captured by reference, so setting it here changes the reply for the call
      // that follows; the trace names the table and the input of a failing case.
      SCOPED_TRACE(std::string(t.name) + " " + std::to_string(from));
      driverValue = from;
      EXPECT_EQ(t.call(), to);
    }
}

TEST_F(SnmpDai, EmptyBridgedTableAndRows) {
  int rows = -1;
  {
    // The inner scope removes this driver before two registers its own; a count of 0 gives an
    // empty table, rows 0 and one line on stderr.
    Driver empty([](std::vector<std::uint8_t>&) { return true; });
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Bpvc_table(0, 3, &rows).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pvc Bridged: Empty Bridged PVC table\n");
    EXPECT_EQ(rows, 0);
  }
  Driver two([](std::vector<std::uint8_t>& r) {
    req_param_t h = Driver::header(r);
    // Only the count request gets nrows 2; the rows request that follows is sized from that count.
    if (h.type == GET_BRDG_PVC_TBL_NROWS.type) {
      h.nrows = 2;
      std::memcpy(r.data(), &h, sizeof h);
    }
    return true;
  });
  auto table = Bpvc_table(1, 2, &rows);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(table.size(), 16u + 2 * 24);
  ASSERT_EQ(two.sent.size(), 2u);
  req_param_t second = Driver::header(two.sent[1]);
  EXPECT_EQ(second.type, GET_BRDG_PVC_TBL.type);
  // 16 header bytes plus 2 rows of 24 bytes gives 64, which is the same number as the table's
  // size.
  EXPECT_EQ(second.size, 64);
  EXPECT_EQ(second.sizeInOut, 64);
  EXPECT_EQ(second.nrows, 2);
  EXPECT_EQ(second.link, 1);
  EXPECT_EQ(second.unit, 2);
}

TEST_F(SnmpDai, FailedCounterRequestNamesKindAndResult) {
  agent_test::Machine machine;  // no driver at all
  std::vector<std::uint32_t> counters(VCI_COUNT);
  // This registers a driver that fails every call, so the read fails at the call and the output is
  // the generic line followed by dai_reqerr's text.
  Driver refusing(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(get_rzeph_cer_stat(0, counters.data()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "DAI request fails\nGET_RZEPH_CER_STATS: REQ_NOT_SERVICED \n");
}

// The lines of every empty or failed read, bounded: a repeat within a
// second is left out, another text is not.
TEST_F(SnmpDai, RepeatedLinesAreWrittenOnceASecond) {
  Driver empty([](std::vector<std::uint8_t>&) { return true; });
  int rows = 0;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 100; ++i) {
    // All 200 reads fall within one second of the steady clock, and the units vary, yet each of
    // the two texts is written once.
    Bpvc_table(0, i % 16, &rows);
    Rpvc_table(0, &rows);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "pvc Bridged: Empty Bridged PVC table\npvc Routed: Empty 1577 PVC table\n");
}

// The copies left out are counted in a line after the next copy, once a
// second has passed, and the count starts again after it was said.
TEST_F(SnmpDai, TheCopiesLeftOutAreCountedAfterTheNextCopy) {
  // The stepped clock starts at zero. Trace: 3 reads at 0 write once and hold back 2; at 1000 the
  // copy comes with the count 2. At 1000 and then 1999, 1 and 4 reads are held back, giving 5. At
  // 2000, a full second after the last copy, the line comes with 5. At 3000 it comes alone,
  // because the count started again.
  std::chrono::steady_clock::time_point now{};
  agent_stream_reset([&now] { return now; });
  Driver empty([](std::vector<std::uint8_t>&) { return true; });
  int rows = 0;
  const std::string line = "pvc Bridged: Empty Bridged PVC table\n";
  const struct {
    int msLater;  // since the step before
    int reads;
    std::string says;
  } steps[] = {
      {0, 3, line},
      {1000, 1, line + "(the line above came 2 more times since its last copy)\n"},
      {0, 1, ""},
      {999, 4, ""},
      {1, 1, line + "(the line above came 5 more times since its last copy)\n"},
      {1000, 1, line},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.says);
    now += std::chrono::milliseconds(step.msLater);
    testing::internal::CaptureStderr();
    for (int i = 0; i < step.reads; ++i) Bpvc_table(0, 0, &rows);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), step.says);
  }
  // A text of two lines says "lines".
  Driver refusing(nullptr);
  std::vector<std::uint32_t> counters(VCI_COUNT);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) get_rzeph_cer_stat(0, counters.data());
  now += std::chrono::seconds(1);
  get_rzeph_cer_stat(0, counters.data());
  const std::string failed = "DAI request fails\nGET_RZEPH_CER_STATS: REQ_NOT_SERVICED \n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            failed + failed + "(the lines above came 1 more times since its last copy)\n");
}

TEST_F(SnmpDai, ReqErrTexts) {
  req_param_t h{};
  char text[256];
  h.primitive = 0x81;
  h.type = 7;
  h.resp_status = 0x1234;
  // Kind 0x81/7 is known and code 0x1234 is not, so the code is shown in hex and the answer is 0.
  EXPECT_EQ(dai_reqerr(&h, text), 0);
  EXPECT_STREQ(text, "GET_RZEPH_CER_STATS: unknown error: 0x1234");
  h.resp_status = 143;
  dai_reqerr(&h, text);
  EXPECT_STREQ(text, "GET_RZEPH_CER_STATS: Can't find entry for LEC MAC");
  // An unknown primitive names neither a kind nor a result, only the raw primitive and type.
  h.primitive = 0x99;
  dai_reqerr(&h, text);
  EXPECT_STREQ(text, "Bad DAI request: prim=0x99 type=0x7");
}

TEST_F(SnmpDai, NoDriverIsFailure) {
  // No Driver is alive here, so opening the device fails and both wrappers answer -1.
  agent_test::Machine machine;
  std::uint8_t mac[6];
  EXPECT_EQ(get_mac_address(mac, 0), -1);
  EXPECT_EQ(get_numInterfaces(), -1);
}

TEST_F(SnmpDai, LeArpEntryWalkStep) {
  Driver driver([](std::vector<std::uint8_t>& r) {
    learpentry e;
    std::memcpy(&e, r.data() + 16, sizeof e);
    // The walk step must reach the driver with getnext set.
    EXPECT_EQ(e.getnext, 1u);
    e.mac_addr[5] = 9;
    e.atm_address[0] = 0x47;
    e.entry_type = 1;
    std::memcpy(r.data() + 16, &e, sizeof e);
    // Bytes 4 and 5 of the header carry the link and unit of the entry found, which
    // get_learp_entry folds back into the LEC index 2 * 16 + 3 = 35.
    r[4] = 2;  // the entry found is on link 2, unit 3
    r[5] = 3;
    return true;
  });
  int lec = 0;
  std::uint8_t mac[6] = {};
  unsigned char out[20] = {};
  ASSERT_EQ(get_learp_entry(out, &lec, mac, 1, 2), 1);
  EXPECT_EQ(lec, 2 * 16 + 3);
  EXPECT_EQ(mac[5], 9);
  EXPECT_EQ(out[0], 0x47);
  req_param_t h = Driver::header(driver.sent[0]);
  EXPECT_EQ(h.size, 56);
  EXPECT_EQ(h.sizeInOut, 26);
  std::int32_t v = 0;
  // The request reuses lec 35 and mac from the step before. The entry type is mapped, not copied:
  // the driver's 1 comes back as 3.
  ASSERT_EQ(get_learp_entry(out, &lec, mac, 1, 4), 1);
  std::memcpy(&v, out, 4);
  EXPECT_EQ(v, 3);
}
}  // namespace

namespace {
// The configuration file of the agents, in the machine folder.
void putPlconf(const agent_test::Machine& m, const std::string& lf) {
  std::filesystem::path dir = m.root() / "c" / "WINNT" / "system32" / "drivers" / "etc" / "atm";
  std::filesystem::create_directories(dir);
  std::string crlf;
  // The file is written in binary mode, so these CRs reach the parser and it reads CRLF lines.
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::ofstream(dir / "plconf", std::ios::binary) << crlf;
}

TEST_F(SnmpDai, LecModifyStatusFromTheConfiguration) {
  agent_test::Machine machine;
  putPlconf(machine,
            "[Adapter1\n"
            "\t[LEC2\n"
            "\t\tEnabled = 1\n\t\tMfs = 2\n\t\tLecs = 1\n\t\tElanType = 1\n"
            "\t\tAtmPrefix = 47000580FFE1000000F21A3A4B\n\t\tAtmEsiSel = 00A03E00000100\n"
            "\t\tElanName = engineering\n"
            "\t]\n"
            "\t[LEC3\n\t\tEnabled = 0\n\t]\n"
            "]\n");
  Driver driver([](std::vector<std::uint8_t>&) { return true; });
  // LEC index 18 is link 1, unit 2, so [Adapter1] [LEC2] supplies the body: AtmPrefix fills
  // atm[0..12], and AtmEsiSel starts at atm[13], putting 0x3E at atm[15].
  EXPECT_EQ(lec_modify_status(18, 1), 1);
  ASSERT_EQ(driver.sent.size(), 1u);
  req_param_t h = Driver::header(driver.sent[0]);
  EXPECT_EQ(h.primitive, LEC_INIT.prim);
  EXPECT_EQ(h.link, 1);
  EXPECT_EQ(h.unit, 2);
  EXPECT_EQ(h.size, 228);
  EXPECT_EQ(h.sizeInOut, 228);
  lec_req body;
  std::memcpy(&body, driver.sent[0].data() + 16, sizeof body);
  EXPECT_EQ(body.mfs, 2);
  EXPECT_EQ(body.lecs, 1);
  EXPECT_EQ(body.tokenring, 1);
  EXPECT_EQ(body.conn_config, 0u);  // missing key: zero
  EXPECT_EQ(body.atm[0], 0x47);
  EXPECT_EQ(body.atm[12], 0x4B);
  EXPECT_EQ(body.atm[13], 0x00);
  EXPECT_EQ(body.atm[15], 0x3E);
  EXPECT_EQ(std::string(body.lan_name), "engineering");

  // Disabled, or without a section: nothing is sent.
  EXPECT_EQ(lec_modify_status(19, 1), -1);
  EXPECT_EQ(lec_modify_status(40, 1), -1);
  EXPECT_EQ(driver.sent.size(), 1u);
  EXPECT_EQ(lec_modify_status(18, 2), 1);
  EXPECT_EQ(Driver::header(driver.sent.back()).type, LEC_DISABLE.type);
  // LEC_DISABLE is the bare 16-byte header, with no body.
  EXPECT_EQ(Driver::header(driver.sent.back()).size, 16);
  // A status other than 1 or 2 sends nothing, yet the call still answers 1.
  EXPECT_EQ(lec_modify_status(18, 3), 1);
  EXPECT_EQ(driver.sent.size(), 2u);
}

TEST_F(SnmpDai, SonetIntervalsFromTheFirstLink) {
  const struct {
    const char* value;
    int ring;
  } cases[] = {{"3", 32}, {"4", 4}, {"96", 96}, {"97", 32}, {nullptr, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "missing");
    agent_test::Machine machine;
    std::string file = "[Adapter0\n";
    // Only [Adapter0] decides the answer: 3 and 97 fall outside 4 to 96 and, like a missing key,
    // give 32, while Adapter1's 8 is read but not answered.
    if (c.value) file += std::string("\tSonetMibIntervals = ") + c.value + "\n";
    file += "]\n[Adapter1\n\tSonetMibIntervals = 8\n]\n";
    putPlconf(machine, file);
    int ring = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_sonet_intervals(&ring, 3), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ring, c.ring);
    EXPECT_NE(out.find("cannot read section\n"), std::string::npos);  // link 2 has none
  }
}
}  // namespace
