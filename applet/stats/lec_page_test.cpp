// The LEC statistics page: the client's identity and both grids over the
// simulated driver, counts less their baselines and Clear, writes only on
// change, the tick rule, the lamp and mode per client state and the grid
// shapes (a scripted driver), client tabs, and the page's texts.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTabBar>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "dai/dai_api.h"
#include "dai/fake_driver_testing.h"
#include "applet/model/atm_devices.h"
#include "applet/base/applet_log.h"
#include "applet/widgets/my_controls.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/lec_grids.h"
#include "applet/stats/lec_ids.h"
#include "applet/stats/lec_page.h"
#include "dai/dai_replies.h"
#include "applet/stats/lec_text.h"
#include "applet/stats/stats_dlg.h"
#include "applet/stats/stats_globals.h"
#include "applet/stats/stats_ids.h"
#include "applet/stats/stats_testing.h"
#include "applet/tests/gui_testing.h"
#include "platform/kit/app.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/edit.h"
#include "platform/kit/harness.h"
#include "platform/kit/tooltip.h"
#include "platform/win32/device.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/faults_testing.h"
#include "sim/scenario.h"

namespace {

// ------------------------------------------------------------------ texts

TEST(LecPageTexts, LampAndModePerClientState) {
  // One expected lamp and mode for each client state and data-path flag.
  struct Case {
    std::uint32_t state, up;
    LecStateView want;
  };
  // State 0 gives a grey lamp and no mode, states 7 and 8 light the lamp in operational mode
  // whatever up says, and the others give lane emulation, lit only for state 1 with a nonzero up
  // (5 counts as well as 1).
  const Case cases[] = {
      {0, 1, {false, false, LecModeNone}},
      {1, 0, {true, false, LecModeLaneEmulation}},
      {1, 5, {true, true, LecModeLaneEmulation}},
      {3, 1, {true, false, LecModeLaneEmulation}},  // only state 1 looks at the data path
      {6, 0, {true, false, LecModeLaneEmulation}},
      {7, 0, {true, true, LecModeOperational}},
      {8, 0, {true, true, LecModeOperational}},
      {9, 1, {true, false, LecModeLaneEmulation}},
  };
  for (const Case& c : cases) {
    const LecStateView v = lecStateView(c.state, c.up);
    EXPECT_EQ(v.ledEnabled, c.want.ledEnabled) << c.state;
    EXPECT_EQ(v.ledLit, c.want.ledLit) << c.state << "/" << c.up;
    EXPECT_EQ(v.mode, c.want.mode) << c.state;
  }
}

TEST(LecPageTexts, ConnectionTexts) {
  // Codes 1, 2, 4 and 8 name a service category; any other code is shown between question marks,
  // so 3 becomes "?3?".
  for (auto [code, text] : {std::pair{1, "UBR"}, {2, "VBR"}, {4, "CBR"}, {8, "ABR"}, {0, "?0?"}, {3, "?3?"},
                            {255, "?255?"}})
    EXPECT_EQ(lecServiceText(static_cast<std::uint8_t>(code)), text);
  // Version 0 is V1 and 1 is V2; 2 and every larger value, up to 0xFFFFFFFF, read as MPOA.
  for (auto [v, text] : {std::pair{0u, "V1"}, {1u, "V2"}, {2u, "MPOA"}, {0xFFFFFFFFu, "MPOA"}})
    EXPECT_STREQ(lecLaneVersionText(v), text);
  // A lone forward row gets an unnumbered, padded title; with two or more, each row carries its
  // number.
  EXPECT_EQ(lecMulticastFwdTitle(1, 1), "Multicast Fwd    ");
  EXPECT_EQ(lecMulticastFwdTitle(2, 3), "Multicast Fwd #2");
  EXPECT_EQ(lecMulticastFwdTitle(64, 64), "Multicast Fwd #64");
  EXPECT_EQ(lecFieldText("0123456789", 4), "0123");  // an unterminated field stops at its end
}

// ---------------------------------------------------------------- fixture

class LecPage : public StatsMachine {
 protected:
  void SetUp() override {
    StatsMachine::SetUp();
    // Two clients on adapter 0 give the page two tabs.
    atmDevices.clientCount[0] = 2;
  }

  void TearDown() override {
    // The notebook is deleted only while its alive token has not expired, so one already destroyed
    // is not deleted again.
    if (pageBook_ && !pageAlive_.expired()) delete pageBook_;
    StatsMachine::TearDown();
    fake_.reset();
  }

  // The handle on a scripted driver instead, adapter 0 present.
  FakeDriver& startFake() {
    // The scripted driver's handle replaces the device, and the open and present flags are set,
    // the same flags other tests clear to make the device closed or the board absent.
    fake_ = std::make_unique<FakeDriver>();
    hDevice = fake_->handle;
    deviceOpen = 1;
    boardPresent[0] = 1;
    return *fake_;
  }

  // The page alone in a notebook of its own, after its first showing.
  DStatsDlgLECPG* openPage(int adapter = 0) {
    pageBook_ = new zNotebookDialog(nullptr, "Statistics", IDD_STATS_LEC);
    pageAlive_ = pageBook_->aliveToken();
    auto* page = new DStatsDlgLECPG(pageBook_, IDD_STATS_LEC, adapter);
    pageBook_->show();
    // Events are processed so the first showing is done before the page is returned.
    h.processEvents();
    return page;
  }
  void closePage() {
    delete pageBook_;
    pageBook_ = nullptr;
  }

  static zBitmapButton* lamp(zForm* page) { return static_cast<zBitmapButton*>(page->control(IDC_LEC_LED)); }
  static std::string cell(const zTable* grid, int col, int row) { return grid->model()->text({col, row}); }
  static int rows(const zTable* grid) { return grid->model()->rows(); }

  // Requests of one kind the simulator answered, and the units they carried.
  std::vector<int> units(dai_kind kind) const {
    std::vector<int> u;
    for (const sim::JournalEntry& e : driver_->journal())
      if (e.in.size() >= 6 && (e.in[0] | e.in[1] << 8) == kind.prim && (e.in[2] | e.in[3] << 8) == kind.type)
        u.push_back(e.in[5]);
    return u;
  }

  std::unique_ptr<FakeDriver> fake_;
  zNotebookDialog* pageBook_ = nullptr;
  std::weak_ptr<bool> pageAlive_;
};

constexpr const char* kDemoPrefix = "47:00:79:00:00:00:00:00:00:00:00:00:00";

// A scripted client: its state reply, statistics, LE-ARP rows and VC rows.
struct ScriptedClient {
  LecStateReply state{};
  LecStatsReply stats{};
  std::vector<LeArpRow> arp;
  std::vector<LecVcRow> vcs;
  // Counted by GET_LEC_TBL_NROWS but never sent by GET_LEC_TBL, so the page sees fewer rows than
  // the driver claims.
  std::size_t arpUncounted = 0;  // LE-ARP rows counted but never answered

  // The name is copied with its terminator (9 bytes); MTU code 2 and ELAN type 2 are shown as
  // "4544" and "Token Ring".
  ScriptedClient() {
    std::memcpy(stats.elan_name, "scripted", 9);
    stats.mtu = 2;
    stats.elan_type = 2;
  }

  // Answers GET_LEC_STATE, GET_LEC_STATS and the LE-ARP and VC tables.
  void serve(FakeDriver& fake) {
    fake.answer = [this](FakeDriver::Record& r) {
      req_param_t& h = FakeDriver::header(r);
      std::uint8_t* body = r.data() + sizeof(req_param_t);
      const std::size_t room = r.size() - sizeof(req_param_t);
      // Answers the fewest of the rows held, the rows asked for in nrows and the rows that fit the
      // record body, and writes that count back; with 3 rows held and 13 asked, 3 come back.
      auto rowsOut = [&](const auto& rows) {
        using Row = typename std::decay_t<decltype(rows)>::value_type;
        const std::size_t n = std::min<std::size_t>({rows.size(), h.nrows, room / sizeof(Row)});
        std::memcpy(body, rows.data(), n * sizeof(Row));
        h.nrows = static_cast<std::uint16_t>(n);
      };
      const dai_kind k{h.primitive, h.type};
      if (k.prim == GET_LEC_STATE.prim && k.type == GET_LEC_STATE.type) std::memcpy(body, &state, sizeof state);
      if (k.prim == GET_LEC_STATS.prim && k.type == GET_LEC_STATS.type) std::memcpy(body, &stats, sizeof stats);
      if (k.prim == GET_LEC_TBL_NROWS.prim && k.type == GET_LEC_TBL_NROWS.type)
        h.nrows = static_cast<std::uint16_t>(arp.size() + arpUncounted);
      if (k.prim == GET_LEC_TBL.prim && k.type == GET_LEC_TBL.type) rowsOut(arp);
      if (k.prim == GET_VC_TBL_NROWS.prim && k.type == GET_VC_TBL_NROWS.type)
        h.nrows = static_cast<std::uint16_t>(vcs.size());
      if (k.prim == GET_VC_TBL.prim && k.type == GET_VC_TBL.type) rowsOut(vcs);
      // Every request succeeds, including kinds not handled above, whose body is left as it was.
      return true;
    };
  }
};

// ------------------------------------------------------- the simulated driver

TEST_F(LecPage, AnOperationalClientShowsItsIdentityLampAndBothGrids) {
  startDriver();
  DStatsDlgLECPG* page = openPage(0);
  EXPECT_EQ(page->mode(), LecModeOperational);
  EXPECT_TRUE(lamp(page)->isEnabled());
  EXPECT_TRUE(lamp(page)->check());
  EXPECT_EQ(text(page, IDC_LEC_ELAN_NAME), "engineering");
  EXPECT_EQ(text(page, IDC_LEC_MAC), "00:a0:3e:10:00:01");
  EXPECT_EQ(text(page, IDC_LEC_ELAN_TYPE), "Ethernet");
  EXPECT_EQ(text(page, IDC_LEC_MTU), "1516");
  EXPECT_EQ(text(page, IDC_LEC_LANE), "MPOA");
  EXPECT_EQ(text(page, IDC_LEC_PREFIX), kDemoPrefix);
  EXPECT_EQ(text(page, IDC_LEC_ESI), "00:a0:3e:10:00:01-00");

  // Control direct, control distribute, multicast send and one forward.
  const LECPGLES_BUSTBL* ctl = page->controlGrid();
  ASSERT_EQ(rows(ctl), 4);
  EXPECT_EQ(ctl->model()->colTitle(5), "NetworkPrefix");
  // VPI and VCI are padded to fixed widths; the configured VPI is 0 here.
  const char* vcis[] = {"  0/  33", "  0/  34", "  0/  35", "  0/  36"};
  const char* titles[] = {"Control Dir", "Control Dist", "Multicast Send", "Multicast Fwd    "};
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(cell(ctl, 1, r), vcis[r - 1]);
    EXPECT_EQ(ctl->model()->rowTitle(r), titles[r - 1]);
    EXPECT_EQ(cell(ctl, 2, r), "UBR");
    EXPECT_EQ(cell(ctl, 5, r), kDemoPrefix);
  }
  EXPECT_EQ(cell(ctl, 6, 1), "00:a0:3e:10:00:01-40");  // the LES
  EXPECT_EQ(cell(ctl, 6, 3), "00:a0:3e:10:00:01-60");  // the BUS

  // Three learned entries, then the client's PVC.
  const LECPGLECTBL* arp = page->leArpGrid();
  ASSERT_EQ(rows(arp), 4);
  EXPECT_EQ(arp->model()->colTitle(1), "MAC Address");
  EXPECT_EQ(cell(arp, 1, 1), "00:a0:3e:20:00:05");
  EXPECT_EQ(cell(arp, 2, 1), "  0/  40");
  EXPECT_EQ(cell(arp, 3, 2), "ABR");
  EXPECT_EQ(cell(arp, 6, 1), kDemoPrefix);
  EXPECT_EQ(cell(arp, 7, 1), "00:a0:3e:20:00:05-00");
  EXPECT_EQ(cell(arp, 1, 4), "00:a0:3e:30:00:01");
  EXPECT_EQ(cell(arp, 2, 4), "  0/ 120");
  // An entry that is not switched (kind other than 1) shows the fixed PVC texts instead of an
  // address.
  EXPECT_EQ(cell(arp, 6, 4), "   PVC Connection                     ");
  EXPECT_EQ(cell(arp, 7, 4), "   PVC Connection   ");
}

TEST_F(LecPage, CountsShowTheGrowthSinceClear) {
  startDriver();
  // The configured VPI of adapter 0 appears in the control grid's VPI/VCI column as "  2/  33".
  atmDevices.phy[0].vpi = 2;
  // The control direct VC counts frames.
  driver_->withModel([](sim::Model& m) {
    sim::Vc v;
    v.vci = 33;
    v.svc = 4;
    v.tx.rate = 10;
    v.rx.rate = 7;
    m.adapters[0].vcs.push_back(v);
    return 0;
  });
  // Three seconds of traffic before the page opens: the control direct VC at 10 frames a second
  // shows 30 with no baseline.
  clock_.advance(3);
  DStatsDlgLECPG* page = openPage(0);
  page->startTimer();
  const LECPGLECTBL* arp = page->leArpGrid();
  const LECPGLES_BUSTBL* ctl = page->controlGrid();
  // No baseline yet: the driver's own values.
  EXPECT_EQ(cell(arp, 4, 1), "360");
  EXPECT_EQ(cell(arp, 5, 1), "285");
  EXPECT_EQ(cell(ctl, 2, 1), "CBR");
  EXPECT_EQ(cell(ctl, 3, 1), "30");
  EXPECT_EQ(cell(ctl, 1, 1), "  2/  33");

  // Clear stores each current count as its baseline, so every count reads 0.
  page->clearCounters();
  for (int r = 1; r <= rows(arp); ++r) {
    EXPECT_EQ(cell(arp, 4, r), "0") << r;
    EXPECT_EQ(cell(arp, 5, r), "0") << r;
  }
  EXPECT_EQ(cell(ctl, 3, 1), "0");
  EXPECT_EQ(cell(ctl, 4, 1), "0");

  // Two more seconds: 120×2 = 240 and 95×2 = 190 on the first LE-ARP row, 10×2 = 20 and 7×2 = 14
  // on control direct.
  clock_.advance(2);
  h.step(10);
  EXPECT_EQ(cell(arp, 4, 1), "240");  // 120 a second
  EXPECT_EQ(cell(arp, 5, 1), "190");
  EXPECT_EQ(cell(arp, 4, 4), "30");   // the PVC, 15 a second
  EXPECT_EQ(cell(ctl, 3, 1), "20");
  EXPECT_EQ(cell(ctl, 4, 1), "14");
  EXPECT_EQ(cell(ctl, 3, 2), "0");    // a control VC that counts nothing
}

TEST_F(LecPage, OnlyChangedTextsAndCellsAreWritten) {
  startDriver();
  DStatsDlgLECPG* page = openPage(0);
  page->startTimer();
  int nameWrites = 0;
  // Counts writes to the ELAN name; its text never changes, so none are expected.
  static_cast<zEditBase*>(page->control(IDC_LEC_ELAN_NAME))->on_change = [&] { ++nameWrites; };
  const zTableSmallModel* arp = page->leArpGrid()->model();
  const zTableCell* mac = arp->cell({1, 1});
  const zTableCell* tx = arp->cell({4, 1});
  const std::size_t asked = units(GET_LEC_STATE).size();
  // The clock does not move, so the counts stay the same; the state is asked once more, yet the
  // same cell objects remain, showing that unchanged cells were not written.
  h.step(10);  // the clock stood still
  EXPECT_EQ(units(GET_LEC_STATE).size(), asked + 1);
  EXPECT_EQ(arp->cell({1, 1}), mac);
  EXPECT_EQ(arp->cell({4, 1}), tx);
  clock_.advance(1);
  h.step(10);
  EXPECT_EQ(arp->cell({1, 1}), mac);
  // Once the clock moves, the count cell is replaced while the MAC cell stays the same.
  EXPECT_NE(arp->cell({4, 1}), tx);
  EXPECT_EQ(nameWrites, 0);
}

TEST_F(LecPage, NothingHappensWhileTheDeviceIsClosedOrTheAdapterAbsent) {
  startDriver();
  DStatsDlgLECPG* page = openPage(0);
  page->startTimer();
  const std::string shown = cell(page->leArpGrid(), 4, 1);
  const std::size_t requests = driver_->journal().size();
  clock_.advance(5);
  // First a closed device, then an absent board: each time the ticks and Clear send no request and
  // change nothing, and both flags are set again before the next case.
  for (auto off : {+[] { deviceOpen = 0; }, +[] { boardPresent[0] = 0; }}) {
    off();
    h.step(20);
    page->clearCounters();
    EXPECT_EQ(driver_->journal().size(), requests);
    EXPECT_EQ(cell(page->leArpGrid(), 4, 1), shown);
    EXPECT_EQ(text(page, IDC_LEC_ELAN_NAME), "engineering");
    deviceOpen = 1;
    boardPresent[0] = 1;
  }
  h.step(10);
  // With both flags set again, the ticks resume and the count has grown over the time that passed.
  EXPECT_NE(cell(page->leArpGrid(), 4, 1), shown);
}

TEST_F(LecPage, WithoutTheDeviceAtConstructionThePageNeverAsks) {
  startDriver();
  boardPresent[0] = 0;
  DStatsDlgLECPG* page = openPage(0);
  // Readiness was fixed at construction, so no information object exists and no request is ever
  // sent.
  boardPresent[0] = 1;  // present later: still no information objects
  page->startTimer();
  h.step(20);
  page->clearCounters();
  EXPECT_TRUE(units(GET_LEC_STATE).empty());
  EXPECT_TRUE(units(GET_LEC_TBL).empty());
  EXPECT_TRUE(units(GET_VC_TBL).empty());
  EXPECT_FALSE(lamp(page)->isEnabled());
  EXPECT_EQ(text(page, IDC_LEC_ELAN_NAME), "");
  // The dialog's own texts stay: grid titles and tips.
  EXPECT_EQ(page->controlGrid()->model()->rowTitle(4), "Multicast Fwd");
  EXPECT_EQ(page->tips()->tipFor(h.find(page, IDC_LEC_CTL_GRID)), "LES/BUS Connections");
  EXPECT_EQ(page->tips()->tipFor(h.find(page, IDC_LEC_ARP_GRID)), "LEC Connections");
}

TEST_F(LecPage, AFailedStateQueryGreysTheLampAndEmptiesEverything) {
  startDriver();
  DStatsDlgLECPG* page = openPage(0);
  page->startTimer();
  ASSERT_EQ(rows(page->leArpGrid()), 4);
  // A single failing GET_LEC_STATE, spent by the next tick.
  driver_->addFault({GET_LEC_STATE.prim, GET_LEC_STATE.type, 1});
  h.step(10);
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_FALSE(lamp(page)->isEnabled());
  EXPECT_EQ(page->mode(), LecModeNone);
  for (int id : {IDC_LEC_PREFIX, IDC_LEC_ESI, IDC_LEC_ELAN_NAME, IDC_LEC_MAC, IDC_LEC_MTU, IDC_LEC_ELAN_TYPE,
                 IDC_LEC_LANE})
    EXPECT_EQ(text(page, id), "") << id;
  EXPECT_EQ(rows(page->leArpGrid()), 0);
  EXPECT_EQ(rows(page->controlGrid()), 0);
  h.step(10);  // answered again: the state differs from the 0 kept
  EXPECT_TRUE(lamp(page)->check());
  EXPECT_EQ(rows(page->leArpGrid()), 4);
  EXPECT_EQ(rows(page->controlGrid()), 4);
  EXPECT_EQ(text(page, IDC_LEC_ELAN_NAME), "engineering");
}

TEST_F(LecPage, AFailedTableReadEmptiesThatGridOnly) {
  startDriver();
  DStatsDlgLECPG* page = openPage(0);
  page->startTimer();
  // A failed row count makes the LE-ARP read fail and empties only that grid.
  driver_->addFault({GET_LEC_TBL_NROWS.prim, GET_LEC_TBL_NROWS.type, 1});
  h.step(10);
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_EQ(rows(page->leArpGrid()), 0);
  EXPECT_EQ(rows(page->controlGrid()), 4);
  // A failed VC table leaves the control grid's counts as they were.
  clock_.advance(1);
  const std::string type = cell(page->controlGrid(), 2, 1);
  // With the VC table failing, the service and count cells keep their texts, while the VPI/VCI
  // cell is still written from the statistics.
  driver_->addFault({GET_VC_TBL.prim, GET_VC_TBL.type, 1});
  h.step(10);
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_EQ(rows(page->leArpGrid()), 4);
  EXPECT_EQ(cell(page->controlGrid(), 2, 1), type);
  EXPECT_EQ(cell(page->controlGrid(), 1, 1), "  0/  33");
}

TEST_F(LecPage, ClientTabsAndSwitchingToAnotherClient) {
  startDriver();
  DStatsDlgLECPG* page = openPage(0);
  page->startTimer();
  auto* bar = qobject_cast<QTabBar*>(h.find(page, IDC_LEC_TABS));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->count(), 2);
  EXPECT_EQ(bar->tabText(0).toStdString(), "LEC 1");
  EXPECT_EQ(bar->tabText(1).toStdString(), "LEC 2");
  EXPECT_EQ(bar->currentIndex(), 0);

  // The tab change sets the client at once; the fields wait for the next tick.
  bar->setCurrentIndex(1);  // as the user's click
  EXPECT_EQ(page->currentClient(), 1);
  EXPECT_EQ(text(page, IDC_LEC_ELAN_NAME), "engineering");  // until the next tick
  h.step(10);
  EXPECT_EQ(text(page, IDC_LEC_ELAN_NAME), "sales");
  EXPECT_EQ(text(page, IDC_LEC_LANE), "V1");
  ASSERT_EQ(rows(page->leArpGrid()), 1);
  EXPECT_EQ(cell(page->leArpGrid(), 1, 1), "00:a0:3e:40:00:02");
  EXPECT_EQ(cell(page->controlGrid(), 1, 1), "  0/  50");
  // The last table requests carried unit 1, the second client's index.
  EXPECT_EQ(units(GET_LEC_TBL).back(), 1);
  EXPECT_EQ(units(GET_VC_TBL).back(), 1);
}

TEST_F(LecPage, TabTitlesFollowTheRegistryClientCount) {
  struct Case {
    int clients;
    std::vector<std::string> titles;
  };
  std::vector<std::string> eight, sixteen;
  for (int i = 1; i <= 8; ++i) eight.push_back(std::to_string(i));
  for (int i = 1; i <= 16; ++i) sixteen.push_back(std::to_string(i));
  const std::vector<std::string> seven = {"LEC 1", "LEC 2", "LEC 3", "LEC 4", "LEC 5", "LEC 6", "LEC 7"};
  // No tabs for 0 or a negative count, "LEC n" titles up to 7, plain numbers for 8, and 40 limited
  // to 16 tabs.
  const Case cases[] = {{0, {}}, {-3, {}}, {2, {"LEC 1", "LEC 2"}}, {7, seven}, {8, eight}, {40, sixteen}};
  for (const Case& c : cases) {
    atmDevices.clientCount[0] = c.clients;
    DStatsDlgLECPG* page = openPage(0);
    auto* bar = qobject_cast<QTabBar*>(h.find(page, IDC_LEC_TABS));
    std::vector<std::string> titles;
    for (int i = 0; i < bar->count(); ++i) titles.push_back(bar->tabText(i).toStdString());
    EXPECT_EQ(titles, c.titles) << c.clients;
    closePage();
  }
}

TEST_F(LecPage, InTheNotebookItShowsThePartnersStackAndPollsOnlyOnTop) {
  startDriver();
  // An active backup shows its primary partner's clients.
  atmDevices.phy[1].boardStatus = 0;
  atmDevices.phy[1].rlPrimaryRead = 0;
  atmDevices.phy[1].partner = 0;
  DStatsDlg* nb = openNotebook(1);
  auto* page = static_cast<DStatsDlgLECPG*>(nb->page(StatsLEC));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->adapter(), 0);
  EXPECT_EQ(nb->tabBar()->tabText(2).toStdString(), "LEC");
  EXPECT_EQ(text(page, IDC_LEC_ELAN_NAME), "engineering");  // built with a tick
  // The page has a timer only while it is the notebook's page on top.
  EXPECT_EQ(page->timer(), nullptr);                         // not on top yet

  nb->tabBar()->setCurrentIndex(2);
  h.processEvents();
  ASSERT_NE(page->timer(), nullptr);
  const std::size_t asked = units(GET_LEC_STATE).size();
  h.step(10);
  EXPECT_EQ(units(GET_LEC_STATE).size(), asked + 1);
  // The OK button clears the page on top, which refreshes it at once.
  nb->pressButton(zNotebookDialog::OkId);  // "Clear" acts on the page on top
  EXPECT_EQ(cell(page->leArpGrid(), 4, 1), "0");

  nb->tabBar()->setCurrentIndex(1);
  h.processEvents();
  EXPECT_EQ(page->timer(), nullptr);
  h.step(30);
  // The second extra request comes from the Clear's own refresh; none follow once the page has
  // left the top.
  EXPECT_EQ(units(GET_LEC_STATE).size(), asked + 2);
}

// ------------------------------------------------------ a scripted driver

TEST_F(LecPage, LampModeAndGridsPerClientState) {
  struct Case {
    std::uint32_t state, up;
    bool enabled, lit;
    bool arpShown, controlShown, fieldsFilled;
  };
  // States 1 and 4 fill the LE-ARP grid but leave the control grid empty; 7 and 8 fill both, with
  // the control grid's 3 fixed rows; 0 fills nothing.
  const Case cases[] = {
      {1, 0, true, false, true, false, true},  {1, 1, true, true, true, false, true},
      {4, 1, true, false, true, false, true},  {7, 0, true, true, true, true, true},
      {8, 0, true, true, true, true, true},    {0, 1, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    FakeDriver& fake = startFake();
    ScriptedClient client;
    client.state.state = c.state;
    client.state.up = c.up;
    // A nonzero control direct VCI gives the control grid a row to fill.
    client.stats.ctl_direct_vci = 70;
    LeArpRow row{};
    row.vci = 90;
    client.arp = {row};
    client.serve(fake);
    DStatsDlgLECPG* page = openPage(0);
    EXPECT_EQ(lamp(page)->isEnabled(), c.enabled) << c.state;
    EXPECT_EQ(lamp(page)->check(), c.lit) << c.state << "/" << c.up;
    EXPECT_EQ(rows(page->leArpGrid()), c.arpShown ? 1 : 0) << c.state;
    EXPECT_EQ(rows(page->controlGrid()), c.controlShown ? 3 : 0) << c.state;
    EXPECT_EQ(text(page, IDC_LEC_ELAN_NAME) == "scripted", c.fieldsFilled) << c.state;
    if (c.fieldsFilled) {
      EXPECT_EQ(text(page, IDC_LEC_MTU), "4544");
      EXPECT_EQ(text(page, IDC_LEC_ELAN_TYPE), "Token Ring");
    }
    closePage();
    fake_.reset();
  }
}

TEST_F(LecPage, TheLampFollowsOnlyAChangeOfState) {
  FakeDriver& fake = startFake();
  ScriptedClient client;
  client.state.state = 1;
  client.serve(fake);
  DStatsDlgLECPG* page = openPage(0);
  page->startTimer();
  EXPECT_FALSE(lamp(page)->check());
  // Only up changes, not the state, so the lamp stays unlit.
  client.state.up = 1;  // same state: the lamp is left as it is
  h.step(10);
  EXPECT_FALSE(lamp(page)->check());
  client.state.state = 0;
  h.step(10);
  EXPECT_FALSE(lamp(page)->isEnabled());
  client.state.state = 1;
  h.step(10);
  EXPECT_TRUE(lamp(page)->isEnabled());
  EXPECT_TRUE(lamp(page)->check());
  // A failed statistics query empties the identity fields.
  fake.answer = [inner = fake.answer](FakeDriver::Record& r) {
    return FakeDriver::header(r).type == GET_LEC_STATS.type ? false : inner(r);
  };
  h.step(10);
  EXPECT_EQ(text(page, IDC_LEC_ELAN_NAME), "");
  EXPECT_EQ(page->mode(), LecModeLaneEmulation);
}

TEST_F(LecPage, MulticastForwardRowsAndTheirTitles) {
  struct Case {
    std::uint32_t count;
    int rows;
    const char* lastTitle;
  };
  // Rows are the 3 fixed ones plus the forwards, at most 64, so a count of 1000 still gives 67
  // rows.
  const Case cases[] = {{0, 3, "Multicast Send"},
                        {1, 4, "Multicast Fwd    "},
                        {3, 6, "Multicast Fwd #3"},
                        {64, 67, "Multicast Fwd #64"},
                        {1000, 67, "Multicast Fwd #64"}};  // no more rows than the baselines hold
  for (const Case& c : cases) {
    FakeDriver& fake = startFake();
    ScriptedClient client;
    client.state.state = 7;
    client.stats.mcast_send_vci = 99;
    client.stats.mcast_fwd_count = c.count;
    for (int k = 0; k < LEC_MAX_MCAST_FWD; ++k) {
      // Forward k gets VCI 200+k and k as its last address byte, so forward #2 (row 5) shows an
      // ESI ending in "-01".
      client.stats.mcast_fwd_vci[k] = static_cast<std::uint16_t>(200 + k);
      client.stats.mcast_fwd_addr[k][19] = static_cast<std::uint8_t>(k);
    }
    LecVcRow vc{};
    // The only VC row matches forward #3 (VCI 202, row 6): VBR and 11 frames; row 5's VCI 201 is
    // not in the table, so its cells stay empty.
    vc.vci = 202;
    vc.svc_category = 2;
    vc.tx = 11;
    client.vcs = {vc};
    client.serve(fake);
    DStatsDlgLECPG* page = openPage(0);
    const LECPGLES_BUSTBL* ctl = page->controlGrid();
    ASSERT_EQ(rows(ctl), c.rows) << c.count;
    EXPECT_EQ(ctl->model()->rowTitle(c.rows), c.lastTitle) << c.count;
    // A zero VCI skips its row, so control direct stays blank.
    EXPECT_EQ(cell(ctl, 1, 1), "");  // control direct has no VC yet
    EXPECT_EQ(cell(ctl, 1, 3), "  0/  99");
    if (c.count >= 3) {
      EXPECT_EQ(ctl->model()->rowTitle(4), "Multicast Fwd #1");
      EXPECT_EQ(cell(ctl, 1, 4), "  0/ 200");
      EXPECT_EQ(cell(ctl, 6, 5), "00:00:00:00:00:00-01");
      EXPECT_EQ(cell(ctl, 2, 6), "VBR");  // found in the VC table
      EXPECT_EQ(cell(ctl, 3, 6), "11");
      EXPECT_EQ(cell(ctl, 2, 5), "");     // not found: left as it was
    }
    closePage();
    fake_.reset();
  }
}

// A driver that counts more LE-ARP rows than it then answers: the rows it
// answered, and one more row saying how many were not read; no such row
// when every row came.
TEST_F(LecPage, ALeArpReadCutShortSaysHowManyRowsWereNotRead) {
  constexpr int kAnswered = 3;
  // 0, 1 and 5 rows counted but never sent.
  for (int k : {0, 1, 5}) {
    SCOPED_TRACE(k);
    FakeDriver& fake = startFake();
    ScriptedClient client;
    client.state.state = 7;
    for (int i = 0; i < kAnswered; ++i) {
      LeArpRow row{};
      row.vci = static_cast<std::uint16_t>(40 + i);
      row.mac[5] = static_cast<std::uint8_t>(i + 1);
      client.arp.push_back(row);
    }
    client.arpUncounted = static_cast<std::size_t>(k);
    client.serve(fake);
    DStatsDlgLECPG* page = openPage(0);
    const LECPGLECTBL* grid = page->leArpGrid();
    // The answered rows, plus one note row when any row is missing.
    ASSERT_EQ(rows(grid), kAnswered + (k > 0 ? 1 : 0));
    EXPECT_EQ(cell(grid, 1, kAnswered), "00:00:00:00:00:03");
    // The notice is the last row's only text, wherever in the row it stands.
    std::vector<std::string> said;
    for (int r = 1; r <= rows(grid); ++r)
      for (int c = 1; c <= grid->model()->cols(); ++c)
        if (cell(grid, c, r).find("not read") != std::string::npos) said.push_back(cell(grid, c, r));
    if (k == 0) {
      EXPECT_TRUE(said.empty()) << said[0];
    } else {
      EXPECT_EQ(said, std::vector<std::string>{std::to_string(k) + " more rows not read"});
      std::string rest;
      for (int c = 1; c <= grid->model()->cols(); ++c)
        if (cell(grid, c, kAnswered + 1) != said[0]) rest += cell(grid, c, kAnswered + 1);
      EXPECT_EQ(rest, "");
    }
    closePage();
    fake_.reset();
  }
}

TEST_F(LecPage, LeArpBaselinesAreKeptPerVci) {
  FakeDriver& fake = startFake();
  ScriptedClient client;
  client.state.state = 1;
  LeArpRow a{}, b{};
  a.vci = 40, a.kind = 1, a.tx_pkts = 100, a.rx_pkts = 50, a.svc_category = 8;
  // 0x8001 is 32769, shown unsigned in the VPI/VCI cell but stored under the 16-bit signed key
  // -32767.
  b.vci = 0x8001, b.tx_pkts = 7;  // a VCI above the signed 16-bit key range
  client.arp = {a, b};
  client.serve(fake);
  DStatsDlgLECPG* page = openPage(0);
  // Baselines: 100 for VCI 40 and 7 for 0x8001.
  page->clearCounters();
  const LECPGLECTBL* arp = page->leArpGrid();
  EXPECT_EQ(cell(arp, 4, 1), "0");
  EXPECT_EQ(cell(arp, 4, 2), "0");
  EXPECT_EQ(cell(arp, 2, 2), "  0/32769");
  // The table comes back in another order, with a new entry and a counter
  // that went back: each row is measured against its own VCI's baseline.
  a.tx_pkts = 130;
  b.tx_pkts = 5;
  LeArpRow c{};
  c.vci = 41, c.tx_pkts = 9;
  // In the new order, b gives 5 − 7 = −2, c gives 9 − 0 with no baseline, and a gives 130 − 100 =
  // 30.
  client.arp = {b, c, a};
  page->onTimer();
  ASSERT_EQ(rows(arp), 3);
  EXPECT_EQ(cell(arp, 4, 1), "-2");
  EXPECT_EQ(cell(arp, 4, 2), "9");  // no baseline yet
  EXPECT_EQ(cell(arp, 4, 3), "30");
  EXPECT_EQ(cell(arp, 3, 3), "ABR");
  EXPECT_EQ(cell(arp, 6, 1), "   PVC Connection                     ");
  // A tick without Clear only looks baselines up, so VCI 41 adds no entry.
  EXPECT_EQ(arp->txBaselines().entries(), 2u);
}

}  // namespace

namespace {
// More LE-ARP entries than one record holds (909 of 72 bytes): every row the
// simulated driver has is on the page, in its order, and the row titles are
// as wide as the largest row number needs.
TEST_F(LecPage, EveryLeArpRowIsShownWhenMoreThanOneRecordHolds) {
  // Reads hold at most 69 passes of 13, so 897 rows: 909 and 953 rows take two reads, and 1900
  // take three (897 + 897 + 106).
  for (int n : {909, 953, 1900}) {
    SCOPED_TRACE(n);
    std::string arp;
    for (int i = 0; i < n; ++i) {
      char mac[32];
      // The MAC's last three bytes encode the row index, so each row can be checked by its
      // position.
      std::snprintf(mac, sizeof mac, "00:a0:3e:%02x:%02x:%02x", (i >> 16) & 0xff, (i >> 8) & 0xff, i & 0xff);
      arp += std::string(i ? "," : "") + R"({"mac": ")" + mac + R"(", "vci": )" + std::to_string(40 + i) +
             R"(, "switched": false})";
    }
    // State 6 is lane emulation, so only the LE-ARP grid is refreshed.
    startDriver(R"({"adapters": [{"board": 0, "mac": "00:a0:3e:10:00:01", "lecs": [{"unit": 0, "state": 6,
        "le_arp": [)" + arp + "]}]}]}");
    DStatsDlgLECPG* page = openPage(0);
    const LECPGLECTBL* grid = page->leArpGrid();
    ASSERT_EQ(rows(grid), n);
    // Rows 909 and 910 lie on each side of one record's worth of rows.
    for (int r : {1, 909, 910, n}) {
      if (r > n) continue;
      char mac[32];
      const int i = r - 1;
      std::snprintf(mac, sizeof mac, "00:a0:3e:%02x:%02x:%02x", (i >> 16) & 0xff, (i >> 8) & 0xff, i & 0xff);
      EXPECT_EQ(cell(grid, 1, r), mac) << r;
    }
    const int need = grid->textExtent(std::to_string(n)).width();
    // The title column is at least the width of the largest row number plus 4.
    EXPECT_GE(grid->colWidth(0), need + 4);
    closePage();
  }
}
}  // namespace

namespace {
// Each grid of the page shows whole rows under its title row: no half-cut
// last row at the bottom of its view.
TEST_F(LecPage, BothGridsShowWholeRows) {
  startDriver();
  DStatsDlgLECPG* page = openPage(0);
  for (const zTable* g : {static_cast<const zTable*>(page->controlGrid()), static_cast<const zTable*>(page->leArpGrid())}) {
    SCOPED_TRACE(g->id());
    const int view = static_cast<QAbstractScrollArea*>(g->widget())->viewport()->height();
    EXPECT_GE(view - g->rowHeight(0), g->rowHeight(1));
    // Below the title row, the view height is a whole number of row heights.
    EXPECT_EQ((view - g->rowHeight(0)) % g->rowHeight(1), 0) << "view " << view;
  }
}
}  // namespace
