// The request objects over the device socket against the simulated driver's
// demo adapters: the boards read as the main dialog reads them, with the
// console trace, and the signalling and LE-ARP queries of the statistics.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "applet/driver/info_queries.h"
#include "applet/driver/state_text.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/tests/machine_testing.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/scenario.h"

namespace fs = std::filesystem;

namespace {

class RequestLayerSim : public ::testing::Test {
 protected:
  explicit RequestLayerSim(std::string scenario = sim::demoScenario())
      : driver_{clock_, std::move(scenario), [] { return std::vector<std::string>{}; }} {}
  void SetUp() override {
    machine_.emplace("request-layer-sim", machine_test::TempMachine::Registry::inMemory);
    // Every request on the "kr7140" socket goes to the simulated driver as code, input bytes and
    // output size, and its answer is written into out.
    server_ = std::make_unique<win32::DeviceServer>(
        "kr7140", [this](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                         std::vector<std::uint8_t>& out) {
          return driver_.request(code, in, outSize, out);
        });
    // The socket must exist before dai_open, so a server that failed to start shows here and not
    // as a failed open.
    ASSERT_TRUE(fs::exists(server_->socketPath()));
    ASSERT_EQ(dai_open(0, 0, &device_), 0);
    appletLog.attach(log_.rdbuf());
  }
  void TearDown() override {
    appletLog.detach();
    // A global: reset so tracing does not reach later tests.
    traceDaiCalls = 0;
    // The handle closes while its server still runs, then the server and the machine go, in
    // reverse order of SetUp.
    dai_close(0, device_);
    server_.reset();
    machine_.reset();
  }

  std::optional<machine_test::TempMachine> machine_;
  sim::SteppedClock clock_;
  sim::Driver driver_;
  std::unique_ptr<win32::DeviceServer> server_;
  HANDLE device_ = INVALID_HANDLE_VALUE;
  std::ostringstream log_;
};

TEST_F(RequestLayerSim, BoardsReadAndTracedAsTheConsoleShowsThem) {
  // With tracing on, each request logs its name, the header sent and the header returned; Resp
  // goes from 57005 out to 0 back.
  traceDaiCalls = 1;
  aalInfo aal(device_, 0);
  brds_state* state = aal.getBoardsState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->nbrds, 3);
  // Three boards present: bits 0, 1 and 2 give 0x7.
  EXPECT_EQ(state->brds_present, 0x7);
  EXPECT_EQ(log_.str(),
            "GET_BRDS_STATE\n"
            "-> Prim:129 Type:1 Link:0 Unit:0 Size:32 SzIO:16 RowM:1 NRow:0 Resp:57005\n"
            "<- Prim:129 Type:1 Link:0 Unit:0 Size:32 SzIO:16 RowM:1 NRow:0 Resp:0\n");

  // Cleared so the next check sees only the MAC request.
  log_.str("");
  brds_macaddr* mac = aal.getBoardMacAddr(1);
  ASSERT_NE(mac, nullptr);
  EXPECT_EQ(mac->board, 2);  // sent counted from 1
  EXPECT_EQ(mac->mac[5], 0x02);
  const std::string text = log_.str();
  // Only the request and the start of the reply are compared; the rest of the reply is not fixed
  // here.
  EXPECT_EQ(text.rfind("GET_BRDS_MACADDR\n"
                       "-> Prim:129 Type:2 Link:0 Unit:0 Size:32 SzIO:32 RowM:1 NRow:0 Resp:57005\n"
                       "   Data:02000000 00000000 00000000 00000000 ................\n"
                       "<- ",
                       0),
            0u)
      << text;
}

TEST_F(RequestLayerSim, StartUpQueriesOfTheMainDialog) {
  aalInfo aal(device_, 0);
  package_rev* rev = aal.getPackageRev();
  ASSERT_NE(rev, nullptr);
  EXPECT_STREQ(rev->text, "Kr7140 ATM driver 3.04.12 (simulated)");

  rls_status* rls = aal.getRlsStatus(0);
  ASSERT_NE(rls, nullptr);
  EXPECT_EQ(rls->state, 0);
  EXPECT_EQ(rls->partner, 1);

  suni_stats* suni = aal.getSuniStats();  // link 0 after the redundant-link query
  ASSERT_NE(suni, nullptr);
  EXPECT_EQ(suni->phy_type, 2u);

  vccInfo vcc(device_, 0);
  brd_info* info = vcc.getBoardInfo(0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->max_vcs, 4096u);
  EXPECT_EQ(info->buf_mem_size, 1048576u);
}

TEST_F(RequestLayerSim, SignallingAndLaneTables) {
  sigInfo sig(device_, 0);
  sigLinkStatus_s* st = sig.getLinkStatus();
  ASSERT_NE(st, nullptr);
  EXPECT_NE(std::string(sscopStateText(st->saal)), "XXXX");
  EXPECT_EQ(st->atmAddr.nmbStr[0], 0x47);

  lecInfo lec(device_, 0, 0);
  // The row count comes first; getLecTable then reads that many rows, and its header must agree.
  const std::uint16_t rows = lec.getLecTableNRows(0, 0);
  EXPECT_GE(rows, 3);  // the demo client's LE-ARP entries, and what else the driver lists
  std::uint8_t* arp = lec.getLecTable();
  ASSERT_NE(arp, nullptr);
  EXPECT_EQ(lec.header()->nrows, rows);

  vccInfo vcc(device_, 0);
  ASSERT_NE(vcc.getVcTable(), nullptr);
  EXPECT_NE(vcc.findVc(200), nullptr);
  EXPECT_EQ(vcc.findVc(999), nullptr);
}

// The demo with a long LE-ARP table on the first client, so that the
// applet's chunked read meets the driver's way of keeping its position.
std::string longLeArpScenario() {
  // Copies the first LE-ARP entry 30 times, each with its own MAC, ATM address and VCI, so every
  // row differs.
  nlohmann::json s = nlohmann::json::parse(sim::demoScenario());
  auto& arp = s["adapters"][0]["lecs"][0]["le_arp"];
  const nlohmann::json model = arp[0];
  for (int i = 0; i < 30; ++i) {
    nlohmann::json e = model;
    // 17 MAC characters and 59 ATM ones (20 bytes, 19 colons), each plus a NUL.
    char mac[18], atm[60];
    std::snprintf(mac, sizeof mac, "00:a0:3e:40:00:%02x", i);
    std::snprintf(atm, sizeof atm,
                  "47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:40:00:%02x:00", i);
    e["mac"] = mac;
    e["atm"] = atm;
    e["vci"] = 300 + i;
    arp.push_back(e);
  }
  return s.dump();
}

class LongTableSim : public RequestLayerSim {
 protected:
  LongTableSim() : RequestLayerSim(longLeArpScenario()) {}
};

TEST_F(LongTableSim, ChunkedReadGathersEveryRowOnce) {
  lecInfo lec(device_, 0, 0);
  const std::uint16_t rows = lec.getLecTableNRows(0, 0);
  // Each row is 72 bytes: 13 rows make 936 and 14 make 1008, so 1007 bytes hold 13 rows and the
  // table needs more than one pass.
  ASSERT_GT(rows * 72, 1007);
  log_.str("");
  std::uint8_t* table = lec.getLecTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(lec.header()->nrows, rows);
  std::set<std::string> distinct;
  for (std::uint16_t i = 0; i < rows; ++i)
    distinct.insert(std::string(reinterpret_cast<char*>(table) + i * 72, 72));
  // Every row distinct shows that no pass re-read or skipped a position.
  EXPECT_EQ(distinct.size(), rows);
  std::size_t passes = 0;
  // ++at makes the next search start past the match just counted.
  for (std::size_t at = 0; (at = log_.str().find("Incr GET_LEC_TBL", at)) != std::string::npos; ++at)
    ++passes;
  // Passes round up: 40 rows give (40 + 12) / 13 = 4.
  EXPECT_EQ(passes, (rows + 12u) / 13u);
}

TEST_F(RequestLayerSim, NoDriverNoDevice) {
  // With the server gone its socket is gone, so the open fails and the handle is set invalid.
  server_.reset();
  HANDLE h = nullptr;
  EXPECT_EQ(dai_open(0, 2, &h), -1);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
}

}  // namespace
