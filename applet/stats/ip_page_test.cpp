// The classical-IP page over the simulated driver in-process on a stepped
// clock (totals and grid less their baselines, Clear, writes only on
// change, the tick rule, failed queries, the table growing and shrinking)
// and over a scripted driver (the lamp per client state, exact sums and
// wrap-around, a reply that claims more rows than it holds).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "dai/dai_api.h"
#include "dai/fake_driver_testing.h"
#include "applet/model/atm_devices.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/widgets/my_controls.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/ip_cells.h"
#include "applet/stats/ip_ids.h"
#include "applet/stats/ip_page.h"
#include "applet/stats/stats_globals.h"
#include "applet/stats/stats_page_testing.h"
#include "platform/kit/app.h"
#include "platform/kit/controls.h"
#include "platform/kit/harness.h"
#include "platform/kit/notebook.h"
#include "platform/kit/timer.h"
#include "platform/win32/device.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/faults_testing.h"

namespace {

// In IpTotal order, matching the page's own field table.
constexpr int kTotalIds[kIpTotals] = {IDC_CIP_RX_PACKETS, IDC_CIP_TX_PACKETS, IDC_CIP_RX_DROPPED,
                                      IDC_CIP_TX_DROPPED};

// One adapter with a classical-IP client: every summed word of the block
// counts at its own rate, two switched entries and one routed PVC.
const char* const kScenario = R"({"adapters":[{"board":0,"ip":{
  "arp":[{"ip":"10.3.0.1","atm":"47:00:79:00:00:00:00:00:00:00:00:00:01:00:a0:3e:50:00:01:02",
          "vci":80,"state":2,"tx":50,"rx":60},
         {"ip":"192.168.200.7","atm":"47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:50:00:07:00",
          "vci":1081,"state":3,"tx":25,"rx":20}],
  "pvcs":[{"ip":"10.3.1.1","vci":90,"tx":5,"rx":7}],
  "stats":{"@80":1,"@84":2,"@124":4,"@48":10,"@52":20,"@68":100,"@72":100,"@76":100,"@88":1,
           "@92":1,"@96":1,"@100":1,"@104":1,"@108":1,"@112":1,"@116":1,"@120":1,"@56":1000}}}]})";

class CipPage : public StatsPageMachine {
 protected:
  void SetUp() override {
    StatsPageMachine::SetUp();
    // VPI 0 unless a test sets another, so the VPI/VCI column reads "  0/...".
    atmDevices.phy[0].vpi = 0;
  }
  void startSim(const std::string& scenario = kScenario) { StatsPageMachine::startSim(scenario); }
  DStatsDlgIP1577PG* openPage(int adapter = 0) { return openPageOn<DStatsDlgIP1577PG>(IDD_STATS_CIP_PAGE, adapter); }

  static std::string text(zForm* page, int id) { return page->control(id)->text(); }
  static std::array<std::string, kIpTotals> totals(zForm* page) {
    std::array<std::string, kIpTotals> t;
    for (int i = 0; i < kIpTotals; ++i) t[i] = text(page, kTotalIds[i]);
    return t;
  }
  static std::string cell(DStatsDlgIP1577PG* page, int col, int row) {
    return page->grid()->model()->text({col, row});
  }
  static int rows(DStatsDlgIP1577PG* page) { return page->grid()->model()->rows(); }
  // Requests of type 0x42. The tests compare this count before and after to tell whether the page
  // queried the driver at all.
  int ipRequests() const { return requestsOf(0x42); }
};

using Totals = std::array<std::string, kIpTotals>;

TEST_F(CipPage, ShowsTotalsAndConnectionsFromTheFirstTick) {
  startSim();
  clock_.advance(10);
  // Set before the page opens; each row reads the adapter's VPI when it is written, giving "  3/
  // 80".
  atmDevices.phy[0].vpi = 3;
  DStatsDlgIP1577PG* page = openPage();
  auto* tabs = static_cast<zTabCtrl*>(page->control(IDC_CIP_TABS));
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), "Client 1");
  EXPECT_EQ(tabs->selectedId(), 1);
  EXPECT_TRUE(page->lamp()->isEnabled());
  EXPECT_TRUE(page->lamp()->check());  // state 5
  // 10 s of received 1+2+4, transmitted 10+20, dropped 1+8x1 and 3x100;
  // the word at +56 is no part of any total.
  EXPECT_EQ(totals(page), (Totals{"70", "300", "90", "3000"}));
  // The two switched entries come first, then the PVC. Per-connection counts are rate times 10 s;
  // for example, a tx rate of 50 gives 500.
  ASSERT_EQ(rows(page), 3);
  const char* const expected[3][7] = {
      {"10.3.0.1", "  3/  80", "Active", "500", "600", "47:00:79:00:00:00:00:00:00:00:00:00:01",
       "00:a0:3e:50:00:01-02"},
      {"192.168.200.7", "  3/1081", "Waiting for ARP response", "250", "200",
       "47:00:79:00:00:00:00:00:00:00:00:00:00", "00:a0:3e:50:00:07-00"},
      {"10.3.1.1", "  3/  90", "Active", "50", "70", "   PVC Connection                     ",
       "   PVC Connection   "},
  };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 7; ++c) EXPECT_EQ(cell(page, c + 1, r + 1), expected[r][c]) << r + 1 << "," << c + 1;
  // The titles come from the IDR_CIP_COL_TITLES resource.
  EXPECT_EQ(page->grid()->model()->colTitle(6), "Network Prefix");
}

// Clear at 10 s, then 2 s more. Received is 7 a second, giving 14; transmitted 30 a second, giving
// 60; rx dropped 9 a second, giving 18; tx dropped 300 a second, giving 600. Row 1's tx at 50 a
// second gives 100.
TEST_F(CipPage, ClearRestartsTotalsAndEveryConnectionFromZero) {
  startSim();
  clock_.advance(10);
  DStatsDlgIP1577PG* page = openPage();
  page->startTimer();
  page->clearCounters();
  EXPECT_EQ(totals(page), (Totals{"0", "0", "0", "0"}));
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(cell(page, 4, r), "0");
    EXPECT_EQ(cell(page, 5, r), "0");
  }
  clock_.advance(2);
  h.step(10);  // one refresh period of the timer
  EXPECT_EQ(totals(page), (Totals{"14", "60", "18", "600"}));
  EXPECT_EQ(cell(page, 4, 1), "100");
  EXPECT_EQ(cell(page, 5, 3), "14");
  // A connection that appears after Clear has no baseline: its whole count.
  driver_->withModel([](sim::Model& m) {
    sim::IpArpEntry e;
    e.vci = 300;
    // Counts from time 0 at 3 a second, so at 12 s it shows its full 36, having no baseline.
    e.tx = {0, 3};
    m.adapters[0].ip.arp.push_back(e);
    return 0;
  });
  h.step(10);
  ASSERT_EQ(rows(page), 4);
  EXPECT_EQ(cell(page, 4, 3), std::to_string(36));  // 12 s at 3 a second
  EXPECT_EQ(cell(page, 2, 4), "  0/  90");           // the PVC rows follow the switched ones
  // The PVC's tx at 5 a second over the 2 s since Clear.
  EXPECT_EQ(cell(page, 4, 4), "10");
}

TEST_F(CipPage, OnlyChangedTextsAndCellsAreWritten) {
  startSim();
  clock_.advance(10);
  DStatsDlgIP1577PG* page = openPage();
  int rxWrites = 0, txDropWrites = 0;
  // Each hook counts writes to its edit, so a write with an unchanged text would show up here.
  static_cast<zEditBase*>(page->control(IDC_CIP_RX_PACKETS))->on_change = [&] { ++rxWrites; };
  static_cast<zEditBase*>(page->control(IDC_CIP_TX_DROPPED))->on_change = [&] { ++txDropWrites; };
  // Cell pointers are kept to tell a rewritten cell from one left alone.
  const zTableCell* address = page->grid()->model()->cell({1, 1});
  const zTableCell* counter = page->grid()->model()->cell({4, 1});
  const int asked = ipRequests();
  // The page asks the driver again, yet writes nothing, because every value is the same.
  page->onTimer();  // the clock stood still: same values
  EXPECT_GT(ipRequests(), asked);
  EXPECT_EQ(rxWrites, 0);
  EXPECT_EQ(page->grid()->model()->cell({4, 1}), counter);
  clock_.advance(1);
  page->onTimer();
  EXPECT_EQ(rxWrites, 1);
  EXPECT_EQ(txDropWrites, 1);
  // The counter changed, so its cell was replaced; the address did not, so its cell is the same
  // object.
  EXPECT_NE(page->grid()->model()->cell({4, 1}), counter);
  EXPECT_EQ(page->grid()->model()->cell({1, 1}), address);
}

// While the device is closed or the board absent, 20 steps and a Clear neither query nor change
// the page. Once both flags are restored, one period brings the 5 s of new counts.
TEST_F(CipPage, NothingHappensWhileTheDeviceIsClosedOrTheAdapterAbsent) {
  startSim();
  clock_.advance(10);
  DStatsDlgIP1577PG* page = openPage();
  page->startTimer();
  const Totals shown = totals(page);
  const int asked = ipRequests();
  clock_.advance(5);
  // The unary plus turns each capture-less lambda into a function pointer, so both share one type
  // in the list.
  for (auto off : {+[] { deviceOpen = 0; }, +[] { boardPresent[0] = 0; }}) {
    off();
    h.step(20);
    page->clearCounters();
    EXPECT_EQ(ipRequests(), asked);
    EXPECT_EQ(totals(page), shown);
    EXPECT_EQ(rows(page), 3);
    // Both flags are restored each pass, so the second case starts from a working device.
    deviceOpen = 1;
    boardPresent[0] = 1;
  }
  h.step(10);
  EXPECT_GT(ipRequests(), asked);
  EXPECT_NE(totals(page), shown);
}

// The information objects are made only in the constructor, so a board that appears later is never
// queried. The lamp stays grey, and the fields and cells stay blank.
TEST_F(CipPage, WithoutTheDeviceAtConstructionThePageNeverAsks) {
  startSim();
  boardPresent[0] = 0;
  DStatsDlgIP1577PG* page = openPage();
  boardPresent[0] = 1;  // present later: still no information objects
  page->startTimer();
  h.step(20);
  page->clearCounters();
  EXPECT_EQ(ipRequests(), 0);
  EXPECT_FALSE(page->lamp()->isEnabled());
  EXPECT_EQ(totals(page), (Totals{"", "", "", ""}));
  EXPECT_EQ(cell(page, 1, 1), "");
}

// One failed state query greys the lamp, blanks the totals and empties the grid.
TEST_F(CipPage, AFailedStateQueryGreysAllUntilTheNextReply) {
  startSim();
  clock_.advance(10);
  DStatsDlgIP1577PG* page = openPage();
  const Totals shown = totals(page);
  driver_->addFault({0x42, 1, 1});
  page->onTimer();
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_FALSE(page->lamp()->isEnabled());
  EXPECT_EQ(totals(page), (Totals{"", "", "", ""}));
  EXPECT_EQ(rows(page), 0);
  // The same state as before the failure brings everything back.
  page->onTimer();
  // lastState_ was reset by the failure, so the unchanged state 5 still redraws the lamp lit.
  EXPECT_TRUE(page->lamp()->isEnabled());
  EXPECT_TRUE(page->lamp()->check());
  EXPECT_EQ(totals(page), shown);
  EXPECT_EQ(rows(page), 3);
}

TEST_F(CipPage, FailedStatisticsOrTableReadsEmptyWhatTheyFeed) {
  startSim();
  clock_.advance(10);
  DStatsDlgIP1577PG* page = openPage();
  // Only the grid empties; the totals come from a separate read and stay.
  driver_->addFault({0x42, 4, 1});  // the table rows
  page->onTimer();
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_EQ(rows(page), 0);
  EXPECT_EQ(totals(page)[IpReceived], "70");
  driver_->addFault({0x42, 2, 1});  // the statistics
  page->onTimer();
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  // A failed statistics read makes refreshState return 0, which empties the grid as well. The lamp
  // keeps its look because the state did not change.
  EXPECT_EQ(totals(page), (Totals{"", "", "", ""}));
  EXPECT_EQ(rows(page), 0);
  EXPECT_TRUE(page->lamp()->check());
  page->onTimer();
  EXPECT_EQ(totals(page)[IpReceived], "70");
  EXPECT_EQ(rows(page), 3);
}

// 25 entries is more than the model's initial 10 rows, so the grid must grow, then shrink to 3.
TEST_F(CipPage, TheGridFollowsTheTableSize) {
  std::string arp;
  for (int i = 0; i < 25; ++i)
    arp += (i ? "," : "") + std::string(R"({"ip":"10.0.0.)") + std::to_string(i + 1) + R"(","vci":)" +
           std::to_string(100 + i) + "}";
  startSim(R"({"adapters":[{"board":0,"ip":{"arp":[)" + arp + "]}}]}");
  clock_.advance(10);
  DStatsDlgIP1577PG* page = openPage();
  ASSERT_EQ(rows(page), 25);
  EXPECT_EQ(cell(page, 1, 25), "10.0.0.25");
  driver_->withModel([](sim::Model& m) {
    m.adapters[0].ip.arp.resize(3);
    return 0;
  });
  page->onTimer();
  EXPECT_EQ(rows(page), 3);
  // The third entry has VCI 100 + 2.
  EXPECT_EQ(cell(page, 2, 3), "  0/ 102");
  // A disabled client has no table and state 0: a grey lamp, nothing shown.
  driver_->withModel([](sim::Model& m) {
    m.adapters[0].ip.enabled = false;
    return 0;
  });
  page->onTimer();
  EXPECT_FALSE(page->lamp()->isEnabled());
  EXPECT_EQ(rows(page), 0);
  EXPECT_EQ(totals(page), (Totals{"", "", "", ""}));
}

// ------------------------------------------------ over a scripted driver

struct ScriptedClient {
  FakeDriver fake;
  ip_state_reply state{};
  ip_stats_reply stats{};
  std::vector<ip_arp_row> arp;
  // 0xFFFF means the table reply claims just the rows that fit.
  std::uint16_t claimedRows = 0xFFFF;  // else the rows the table answers claim

  ScriptedClient() {
    // Copies the scripted state and statistics into the reply body, cut to the room the request
    // leaves. The row-count request answers the true size.
    fake.answer = [this](FakeDriver::Record& r) {
      req_param_t& h = FakeDriver::header(r);
      std::uint8_t* body = r.data() + sizeof(req_param_t);
      const std::size_t room = r.size() - sizeof(req_param_t);
      if (h.type == GET_IP_STATE.type) std::memcpy(body, &state, std::min(room, sizeof state));
      if (h.type == GET_IP_STATS.type) std::memcpy(body, &stats, std::min(room, sizeof stats));
      if (h.type == GET_IP_TBL_NROWS.type) h.nrows = static_cast<std::uint16_t>(arp.size());
      if (h.type == GET_IP_TBL.type) {
        // Copies only as many rows as fit, while nrows may claim more.
        const std::size_t fit = std::min(arp.size(), room / sizeof(ip_arp_row));
        if (fit) std::memcpy(body, arp.data(), fit * sizeof(ip_arp_row));
        h.nrows = claimedRows != 0xFFFF ? claimedRows : static_cast<std::uint16_t>(fit);
      }
      return true;
    };
  }
};

TEST_F(CipPage, TheLampFollowsTheClientState) {
  ScriptedClient client;
  client.arp.resize(1);
  useFake(client.fake);
  DStatsDlgIP1577PG* page = openPage();
  struct Case {
    std::uint32_t state, serverUp;
    bool enabled, lit, shown;
  };
  // State 5 is lit whatever the server word says. State 1 is lit only with the server answering.
  // States 3 and 7 are enabled but unlit. State 0 is grey with no data. The sequence 1/1, 1/0, 1/1
  // changes only server_up, checking that this alone redraws the lamp.
  const Case cases[] = {
      {5, 0, true, true, true},    {1, 1, true, true, true},  {1, 0, true, false, true},
      {1, 1, true, true, true},    {3, 1, true, false, true}, {0, 0, false, false, false},
      {7, 0, true, false, true},
  };
  for (const Case& c : cases) {
    client.state = {c.state, {0, 0}, c.serverUp};
    page->onTimer();
    SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.serverUp));
    EXPECT_EQ(page->lamp()->isEnabled(), c.enabled);
    EXPECT_EQ(page->lamp()->check(), c.lit);
    EXPECT_EQ(text(page, IDC_CIP_RX_PACKETS), c.shown ? "0" : "");
    EXPECT_EQ(rows(page), c.shown ? 1 : 0);
  }
  // Closing the device stops later refreshes from querying the fake, which is a local of this
  // test.
  deviceOpen = 0;
}

TEST_F(CipPage, TotalsWrapAtThirtyTwoBitsAndGoBelowTheirBaseline) {
  ScriptedClient client;
  client.state.state = 5;
  auto word = [&](int offset) -> std::uint32_t& { return client.stats.words[offset / 4]; };
  // 0xFFFFFFF0 plus 0x20 wraps to 0x10, so received shows 16.
  word(80) = 0xFFFFFFF0u;
  word(84) = 0x20;  // the sum already wraps
  word(68) = 9;
  useFake(client.fake);
  DStatsDlgIP1577PG* page = openPage();
  EXPECT_EQ(totals(page), (Totals{"16", "0", "0", "9"}));
  page->clearCounters();
  // The baseline is 16, so 16 + 0x7FFFFFFF less 16 gives 2147483647.
  word(124) += 0x7FFFFFFFu;
  // Now 5 against a baseline of 9, which shows as -4.
  word(68) -= 4;  // the driver went back
  page->onTimer();
  EXPECT_EQ(totals(page), (Totals{"2147483647", "0", "0", "-4"}));
  deviceOpen = 0;
}

TEST_F(CipPage, ATableReplyClaimingMoreRowsThanItHoldsShowsOnlyThoseHeld) {
  ScriptedClient client;
  client.state.state = 5;
  client.arp.resize(2);
  client.arp[1].vci = 0xFFF0;  // a VCI above 32767 reads as itself
  client.arp[1].tx_pkts = 9;
  // Claims 500 rows while the body holds only 2.
  client.claimedRows = 500;
  useFake(client.fake);
  DStatsDlgIP1577PG* page = openPage();
  ASSERT_EQ(rows(page), 2);
  EXPECT_EQ(cell(page, 2, 2), "  0/65520");
  // The zeroed first row's state text.
  EXPECT_EQ(cell(page, 3, 1), "Unused MAC entry");
  page->clearCounters();
  // The baseline is stored under the negative 16-bit key and read back under that same key, so the
  // count drops to 0.
  EXPECT_EQ(cell(page, 4, 2), "0");
  deviceOpen = 0;
}

}  // namespace
