// The LES page over the simulated driver in-process on a stepped clock
// (server fields and client grid, the tabs choosing the server, Clear, the
// tick rule, failed queries) and over a scripted driver (the lamp per
// server state and per change of the word at +8, a full-length ELAN name,
// a reply that claims more rows than it holds).
#include <gtest/gtest.h>

#include <QTabBar>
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
#include "applet/stats/les_cells.h"
#include "applet/stats/les_ids.h"
#include "applet/stats/les_page.h"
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

constexpr int kFieldIds[kLesFields] = {IDC_LES_PREFIX,    IDC_LES_ESI, IDC_LES_BUS_PREFIX, IDC_LES_BUS_ESI,
                                       IDC_LES_ELAN_NAME, IDC_LES_MTU, IDC_LES_ELAN_TYPE};
using Fields = std::array<std::string, kLesFields>;
const Fields kEmpty{};

// Server 1 (unit 0) with two joined clients counting at their own rates;
// server 5 (unit 4) a Token Ring ELAN with no clients; the rest disabled.
const char* const kScenario = R"({"adapters":[{"board":0,"les":[
  {"unit":0,"elan":"engineering","lan_type":"ethernet","mtu":1,
   "atm_address":"47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:10:00:01:40",
   "bus":"47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:10:00:01:60",
   "clients":[
     {"mac":"00:a0:3e:10:00:01","atm":"47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:10:00:01:00",
      "lecid":1,"state":3,"cd_vci":33,"ms_vci":35,"cd_tx":5,"cd_rx":6,"ms_tx":20,"ms_rx":18},
     {"mac":"00:a0:3e:20:00:05","atm":"39:84:0f:00:00:00:00:00:00:00:00:00:02:00:a0:3e:20:00:05:01",
      "lecid":2,"state":1,"cd_vci":1070,"ms_vci":71,"cd_tx":4,"cd_rx":3,"ms_tx":9,"ms_rx":2}]},
  {"unit":4,"elan":"ring","lan_type":"token-ring","mtu":2,
   "atm_address":"47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:10:00:05:40"}]}]})";

// Fixture for two drivers: the simulator, started per test with kScenario, and the fake of
// ScriptedServer, installed with useFake.
class LesPage : public StatsPageMachine {
 protected:
  void startSim(const std::string& scenario = kScenario) { StatsPageMachine::startSim(scenario); }
  DStatsDlgLESPG* openPage(int adapter = 0) { return openPageOn<DStatsDlgLESPG>(IDD_STATS_LES_PAGE, adapter); }
  // Selects the tab through the Qt tab bar, whose indexes are the tab ids less 1, and processes
  // events so the page's on_select handler runs as after a user click.
  void clickTab(DStatsDlgLESPG* page, int tabId) {
    auto* bar = qobject_cast<QTabBar*>(kit::test::Harness::find(page, IDC_LES_TABS));
    ASSERT_NE(bar, nullptr);
    bar->setCurrentIndex(tabId - 1);
    h.processEvents();
  }

  static std::string text(zForm* page, int id) { return page->control(id)->text(); }
  // Read in kFieldIds order, the same order the page fills.
  static Fields fields(zForm* page) {
    Fields f;
    for (int i = 0; i < kLesFields; ++i) f[i] = text(page, kFieldIds[i]);
    return f;
  }
  // Columns and rows are 1-based, as the grid writes them.
  static std::string cell(DStatsDlgLESPG* page, int col, int row) { return page->grid()->model()->text({col, row}); }
  static int rows(DStatsDlgLESPG* page) { return page->grid()->model()->rows(); }
  // The units of the LES requests sent so far, in order.
  std::vector<int> lesUnits() const {
    std::vector<int> units;
    for (const sim::JournalEntry& e : driver_->journal())
      if (e.in.size() >= 8 && (e.in[0] | e.in[1] << 8) == 0x15) units.push_back(e.in[5]);
    return units;
  }
};

TEST_F(LesPage, ShowsTheFirstServerFromTheFirstTick) {
  startSim();
  clock_.advance(10);
  // VPI 2 on the adapter shows in both VC columns, padded as in "  2/  33".
  atmDevices.phy[0].vpi = 2;
  DStatsDlgLESPG* page = openPage();
  auto* tabs = static_cast<zTabCtrl*>(page->control(IDC_LES_TABS));
  ASSERT_EQ(tabs->count(), 16);
  EXPECT_EQ(tabs->tabText(0), "1");
  EXPECT_EQ(tabs->tabText(15), "16");
  EXPECT_EQ(tabs->selectedId(), 1);
  EXPECT_TRUE(page->lamp()->isEnabled());
  EXPECT_TRUE(page->lamp()->check());  // state 1
  EXPECT_EQ(fields(page), (Fields{"47:00:79:00:00:00:00:00:00:00:00:00:00", "00:a0:3e:10:00:01-40",
                                  "47:00:79:00:00:00:00:00:00:00:00:00:00", "00:a0:3e:10:00:01-60", "engineering",
                                  "1516", "Ethernet"}));
  ASSERT_EQ(rows(page), 2);
  // After 10 s client 1's cd_tx at 5 a second reads 50 and its ms_rx at 18 reads 180; client
  // states 3 and 1 show as Active and Signalling A.
  const char* const expected[2][10] = {
      {"00:a0:3e:10:00:01", "Active", "  2/  33", "50", "60", "  2/  35", "200", "180",
       "47:00:79:00:00:00:00:00:00:00:00:00:00", "00:a0:3e:10:00:01-00"},
      {"00:a0:3e:20:00:05", "Signalling A", "  2/1070", "40", "30", "  2/  71", "90", "20",
       "39:84:0f:00:00:00:00:00:00:00:00:00:02", "00:a0:3e:20:00:05-01"},
  };
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 10; ++c) EXPECT_EQ(cell(page, c + 1, r + 1), expected[r][c]) << r + 1 << "," << c + 1;
  EXPECT_EQ(page->grid()->model()->colTitle(1), "LD Address");
  EXPECT_EQ(page->grid()->model()->colTitle(7), "MSTx Pkts");
  EXPECT_EQ(page->grid()->model()->colTitle(10), "ESI/Selector");
}

TEST_F(LesPage, ATabChoosesTheServerOfTheNextTick) {
  startSim();
  clock_.advance(10);
  DStatsDlgLESPG* page = openPage();
  page->startTimer();
  const std::size_t before = lesUnits().size();
  clickTab(page, 5);
  EXPECT_EQ(page->currentServer(), 4);
  EXPECT_EQ(lesUnits().size(), before);  // nothing until the tick
  EXPECT_EQ(rows(page), 2);
  // After the tick every LES request goes to unit 4, the server of tab 5.
  h.step(10);
  const std::vector<int> units = lesUnits();
  ASSERT_GT(units.size(), before);
  for (std::size_t i = before; i < units.size(); ++i) EXPECT_EQ(units[i], 4);
  // Server 5 runs with no clients: its own fields, an empty grid.
  EXPECT_TRUE(page->lamp()->check());
  EXPECT_EQ(text(page, IDC_LES_ELAN_NAME), "ring");
  EXPECT_EQ(text(page, IDC_LES_ELAN_TYPE), "Token Ring");
  EXPECT_EQ(text(page, IDC_LES_MTU), "4544");
  // ELAN type token-ring and MTU code 2 show as Token Ring and 4544, and the table read succeeds
  // with zero rows.
  EXPECT_EQ(rows(page), 0);
  // Server 2 is disabled (state 0): grey lamp, nothing shown.
  clickTab(page, 2);
  h.step(10);
  EXPECT_FALSE(page->lamp()->isEnabled());
  EXPECT_FALSE(page->lamp()->check());
  EXPECT_EQ(fields(page), kEmpty);
  EXPECT_EQ(rows(page), 0);
  clickTab(page, 1);
  h.step(10);
  EXPECT_EQ(rows(page), 2);
  EXPECT_EQ(text(page, IDC_LES_ELAN_NAME), "engineering");
}

TEST_F(LesPage, ClearRestartsEveryClientCounterFromZero) {
  startSim();
  clock_.advance(10);
  DStatsDlgLESPG* page = openPage();
  page->startTimer();
  // Clear baselines every counter of both rows, so all four columns read 0 at once.
  page->clearCounters();
  for (int r = 1; r <= 2; ++r)
    for (int c : {4, 5, 7, 8}) EXPECT_EQ(cell(page, c, r), "0") << r << "," << c;
  clock_.advance(2);
  // Two simulated seconds later: 5 × 2 = 10, 18 × 2 = 36, and client 2's ms_tx 9 × 2 = 18.
  h.step(10);
  EXPECT_EQ(cell(page, 4, 1), "10");
  EXPECT_EQ(cell(page, 8, 1), "36");
  EXPECT_EQ(cell(page, 7, 2), "18");
  // A client that joins after Clear has no baseline: its whole count.
  driver_->withModel([](sim::Model& m) {
    sim::LesClient c;
    c.mac = {0, 0xa0, 0x3e, 0x30, 0, 9};
    c.cdTx = {0, 3};
    m.adapters[0].les[0].clients.push_back(c);
    return 0;
  });
  h.step(10);
  // The new client shows as a third row on the next tick.
  ASSERT_EQ(rows(page), 3);
  EXPECT_EQ(cell(page, 1, 3), "00:a0:3e:30:00:09");
  EXPECT_EQ(cell(page, 4, 3), "36");  // 12 s at 3 a second
  // The older clients keep their baselines: the new row changes none of them.
  EXPECT_EQ(cell(page, 4, 1), "10");
}

TEST_F(LesPage, NothingHappensWhileTheDeviceIsClosedOrTheAdapterAbsent) {
  startSim();
  clock_.advance(10);
  DStatsDlgLESPG* page = openPage();
  page->startTimer();
  const Fields shown = fields(page);
  const std::string count = cell(page, 4, 1);
  const std::size_t asked = lesUnits().size();
  clock_.advance(5);
  // Each entry takes the device away one way; both flags are restored before the next one.
  for (auto off : {+[] { deviceOpen = 0; }, +[] { boardPresent[0] = 0; }}) {
    off();
    h.step(20);
    page->clearCounters();
    EXPECT_EQ(lesUnits().size(), asked);
    EXPECT_EQ(fields(page), shown);
    EXPECT_EQ(cell(page, 4, 1), count);
    deviceOpen = 1;
    boardPresent[0] = 1;
  }
  h.step(10);
  EXPECT_GT(lesUnits().size(), asked);
  // Five seconds passed while the device was away, so client 1's count has moved.
  EXPECT_NE(cell(page, 4, 1), count);
}

TEST_F(LesPage, WithoutTheDeviceAtConstructionThePageNeverAsks) {
  startSim();
  boardPresent[0] = 0;
  DStatsDlgLESPG* page = openPage();
  boardPresent[0] = 1;  // present later: still no information objects
  page->startTimer();
  h.step(20);
  page->clearCounters();
  // The page and the grid each make their information object only at construction, so neither ever
  // sends a request.
  EXPECT_TRUE(lesUnits().empty());
  EXPECT_FALSE(page->lamp()->isEnabled());
  EXPECT_EQ(fields(page), kEmpty);
  EXPECT_EQ(rows(page), 0);
}

TEST_F(LesPage, FailedQueriesEmptyWhatTheyFeedUntilTheNextReply) {
  startSim();
  clock_.advance(10);
  DStatsDlgLESPG* page = openPage();
  const Fields shown = fields(page);
  driver_->addFault({0x15, 4, 1});  // the client table rows
  page->onTimer();
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  // A failed table read empties only the grid; the server fields stay as shown.
  EXPECT_EQ(rows(page), 0);
  EXPECT_EQ(fields(page), shown);
  driver_->addFault({0x15, 2, 1});  // the statistics block
  page->onTimer();
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  // With the statistics block failing the state part has no data, so the grid is emptied without a
  // read, while the lamp, fed by the state reply, stays lit.
  EXPECT_EQ(fields(page), kEmpty);
  EXPECT_EQ(rows(page), 0);
  EXPECT_TRUE(page->lamp()->check());
  driver_->addFault({0x15, 1, 1});  // the state
  page->onTimer();
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  // Losing the state reply greys the lamp and resets the remembered state.
  EXPECT_FALSE(page->lamp()->isEnabled());
  EXPECT_EQ(fields(page), kEmpty);
  // The same state as before the failure brings everything back.
  page->onTimer();
  EXPECT_TRUE(page->lamp()->isEnabled());
  EXPECT_TRUE(page->lamp()->check());
  EXPECT_EQ(fields(page), shown);
  EXPECT_EQ(rows(page), 2);
}

// ------------------------------------------------ over a scripted driver

struct ScriptedServer {
  FakeDriver fake;
  les_state_reply state{};
  les_stats_reply stats{};
  std::vector<les_client_row> clients;
  std::uint16_t claimedRows = 0xFFFF;  // else the rows the table answers claim

  ScriptedServer() {
    fake.answer = [this](FakeDriver::Record& r) {
      req_param_t& h = FakeDriver::header(r);
      std::uint8_t* body = r.data() + sizeof(req_param_t);
      const std::size_t room = r.size() - sizeof(req_param_t);
      if (h.type == GET_LES_STATE.type) std::memcpy(body, &state, std::min(room, sizeof state));
      if (h.type == GET_LES_STATS.type) std::memcpy(body, &stats, std::min(room, sizeof stats));
      if (h.type == GET_LES_TBL_NROWS.type) h.nrows = static_cast<std::uint16_t>(clients.size());
      if (h.type == GET_LES_TBL.type) {
        // Only as many rows as fit the body are copied; nrows then reports that number unless
        // claimedRows replaces it.
        const std::size_t fit = std::min(clients.size(), room / sizeof(les_client_row));
        if (fit) std::memcpy(body, clients.data(), fit * sizeof(les_client_row));
        h.nrows = claimedRows != 0xFFFF ? claimedRows : static_cast<std::uint16_t>(fit);
      }
      return true;
    };
  }
};

TEST_F(LesPage, TheLampFollowsTheServerStateAndTheWordBesideIt) {
  ScriptedServer server;
  server.clients.resize(1);
  useFake(server.fake);
  // The constructor's first tick sees the zeroed state 0: lamp grey, no data.
  DStatsDlgLESPG* page = openPage();
  struct Case {
    std::uint32_t state, detail;
    bool enabled, lit, shown;
  };
  // Lamp looks follow lesLampLook: 0 grey with no data, 1 lit, 2 and 9 enabled but unlit; each
  // case changes the combined state, for example 16, 32, 0, 19, 144 and 5 in turn, so every case
  // re-derives the lamp.
  const Case cases[] = {
      {1, 0, true, true, true},  {2, 0, true, false, true}, {0, 0, false, false, false},
      {1, 3, true, true, true},  {9, 0, true, false, true}, {0, 5, false, false, false},
  };
  for (const Case& c : cases) {
    server.state = {c.state, 0, c.detail};
    page->onTimer();
    SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.detail));
    EXPECT_EQ(page->lamp()->isEnabled(), c.enabled);
    EXPECT_EQ(page->lamp()->check(), c.lit);
    EXPECT_EQ(text(page, IDC_LES_MTU), c.shown ? "XXXX" : "");  // code 0 has no text
    EXPECT_EQ(rows(page), c.shown ? 1 : 0);
  }
  // The lamp is touched only when the combined state changes: a lamp put
  // out behind the page's back stays out until the word at +8 moves.
  server.state = {1, 0, 0};
  page->onTimer();
  page->lamp()->setCheck(false);
  page->onTimer();
  // The combined state is still 16, so the page leaves the lamp alone.
  EXPECT_FALSE(page->lamp()->check());
  server.state.detail = 1;
  page->onTimer();
  // Word 1 makes it 17, so the lamp is re-derived and lit again.
  EXPECT_TRUE(page->lamp()->check());
  deviceOpen = 0;
}

TEST_F(LesPage, AnElanNameFillingItsFieldIsReadNoFurther) {
  ScriptedServer server;
  server.state.state = 1;
  // Thirty-six 'n's fill elan_name with no terminator, and the page stops at the field's end.
  std::memset(server.stats.elan_name, 'n', sizeof server.stats.elan_name);
  server.stats.elan_type = 2;
  // Type code 2 and MTU code 4 show as Token Ring and 18190.
  server.stats.mtu = 4;
  useFake(server.fake);
  DStatsDlgLESPG* page = openPage();
  EXPECT_EQ(text(page, IDC_LES_ELAN_NAME), std::string(36, 'n'));
  EXPECT_EQ(text(page, IDC_LES_ELAN_TYPE), "Token Ring");
  EXPECT_EQ(text(page, IDC_LES_MTU), "18190");
  deviceOpen = 0;
}

TEST_F(LesPage, ATableReplyClaimingMoreRowsThanItHoldsShowsOnlyThoseHeld) {
  ScriptedServer server;
  server.state.state = 1;
  server.clients.resize(2);
  server.clients[1].mac[5] = 7;
  server.clients[1].state = 9;
  server.clients[1].ms_rx = 11;
  // The reply claims 500 rows but holds two, and the page shows the two.
  server.claimedRows = 500;
  useFake(server.fake);
  DStatsDlgLESPG* page = openPage();
  ASSERT_EQ(rows(page), 2);
  EXPECT_EQ(cell(page, 1, 2), "00:00:00:00:00:07");
  // Client state 0 shows as Idle; state 9, a code without a text, shows XXXX.
  EXPECT_EQ(cell(page, 2, 1), "Idle");
  EXPECT_EQ(cell(page, 2, 2), "XXXX");
  EXPECT_EQ(cell(page, 8, 2), "11");
  // Clear takes 11 as client 2's ms_rx baseline, so the cell drops to 0.
  page->clearCounters();
  EXPECT_EQ(cell(page, 8, 2), "0");
  deviceOpen = 0;
}

}  // namespace
