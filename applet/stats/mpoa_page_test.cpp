// The MPOA page over the simulated driver: the four grids' texts, the VCC
// listing rules, the client's mode, cross-highlighting by address, Clear,
// failures, the Counters button, tab titles, layout, and the page in the
// notebook.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTabBar>
#include <cstring>
#include <memory>
#include <string>

#include "dai/fake_driver_testing.h"
#include "applet/model/atm_devices.h"
#include "dai/dai_replies.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/mpoa_grids.h"
#include "applet/stats/mpoa_ids.h"
#include "applet/stats/mpoa_page.h"
#include "applet/stats/stats_globals.h"
#include "applet/stats/stats_testing.h"
#include "platform/kit/controls.h"
#include "sim/faults_testing.h"

namespace {

// Addresses 47:00:79:..:a0:3e:20:00:XX:00 by their 19th byte.
#define ATM(xx) "\"47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:20:00:" xx ":00\""
#define DISPLAY(xx) "47007900000000000000000000-00a03e2000" xx "/00"

// Client 0 runs MPOA: one MPS (M = 0a); ingress rows to E (09) twice and F
// (0b); egress rows from E, G (0c) and H (0d). The adapter's VCs: 200 'P'
// to E, 201 'Q' to F, 202 'P' to an address no grid shows, 203 'D' to E.
// Client 1 is in state 6, client 2 is disabled.
const std::string kScenario = R"({
  "adapters": [
    { "board": 0, "mac": "00:a0:3e:10:00:01",
      "vcs": [
        { "vci": 200, "kind": "P", "svc": 1, "timeout": 30, "tx": {"base": 300, "rate": 10}, "rx": {"base": 280, "rate": 5},
          "remote": )" ATM("09") R"( },
        { "vci": 201, "kind": "Q", "svc": 3, "timeout": 7, "tx": 4, "rx": 4, "remote": )" ATM("0b") R"( },
        { "vci": 202, "kind": "P", "svc": 8, "remote": )" ATM("7f") R"( },
        { "vci": 203, "kind": "D", "svc": 1, "remote": )" ATM("09") R"( }
      ],
      "lecs": [
        { "unit": 0, "version": 2, "state": 7,
          "mpoa": {
            "mps": [ { "mac": "00:a0:3e:00:00:0a", "atm": )" ATM("0a") R"(, "keep_alive": 35 } ],
            "ingress": [
              { "ip": "10.2.0.9", "state": 3, "hold_time": 1200, "mps_index": 0, "vci": 200,
                "egress": )" ATM("09") R"(, "frames_sc": {"base": 280}, "frames_lane": {"base": 5} },
              { "ip": "10.2.0.10", "state": 9, "mps_index": 1, "vci": 201, "egress": )" ATM("09") R"( },
              { "ip": "10.2.0.11", "state": 10, "vci": 202, "egress": )" ATM("0b") R"( } ],
            "egress": [
              { "ingress": )" ATM("09") R"(, "state": 2, "hold_time": 1200, "mps_index": 0, "cache_id": 4097,
                "packets": {"base": 270}, "dll": "00a03e10000100a03e2000090800" },
              { "ingress": )" ATM("0c") R"(, "state": 5, "dll": "0102030405" },
              { "ingress": )" ATM("0d") R"(, "state": 1, "dll": "" } ] } },
        { "unit": 1, "version": 2, "state": 6 },
        { "unit": 2, "version": 2, "enabled": false }
      ] }
  ]
})";

enum { Mps, Ingress, Egress, Vcc };

class MpoaPage : public StatsMachine {
 protected:
  void SetUp() override {
    StatsMachine::SetUp();
    atmDevices.clientCount[0] = 3;
    atmDevices.phy[0].vpi = 5;
    mpoaSelectArmed = true;
    for (auto& m : mpoaLayoutMemo) m = 0;
  }
  void TearDown() override {
    nb_.reset();
    StatsMachine::TearDown();
  }
  DStatsDlgMPOAPG* open(int adapter = 0) {
    nb_ = std::make_unique<zNotebookDialog>(nullptr, "Statistics", IDD_MPOA_PAGE);
    page_ = new DStatsDlgMPOAPG(nb_.get(), IDD_MPOA_PAGE, adapter);
    nb_->show();
    h.processEvents();
    return page_;
  }
  zTableSmallModel* model(int g) const { return page_->grid(g)->model(); }
  int rows(int g) const { return model(g)->rows(); }
  std::string cell(int g, int col, int row) const { return model(g)->text({col, row}); }
  void tick() { h.step(10); }
  void clickTab(int tabId) {
    auto* bar = qobject_cast<QTabBar*>(kit::test::Harness::find(page_, IDC_MPOA_TABS));
    ASSERT_NE(bar, nullptr);
    bar->setCurrentIndex(tabId - 1);
  }
  // The grids' painted rows, MPS first (0: none).
  std::vector<int> painted() const {
    std::vector<int> v;
    for (int g = 0; g < DStatsDlgMPOAPG::kGrids; ++g) {
      MpoaGrid* grid = page_->grid(g);
      int row = 0;
      for (int r = 1; r <= grid->model()->rows(); ++r)
        if (auto* a = grid->model()->attr<zTableBackColorAttr>({1, r}); a && a->color == zColor{0, 255, 255}) {
          EXPECT_EQ(row, 0) << "two rows painted in grid " << g;
          row = r;
        }
      EXPECT_EQ(row, grid->highlightRow) << g;
      v.push_back(row);
    }
    return v;
  }
  std::unique_ptr<zNotebookDialog> nb_;
  DStatsDlgMPOAPG* page_ = nullptr;
};

TEST_F(MpoaPage, GridsFillAtTheFirstTickWithTheirTexts) {
  startDriver(kScenario);
  open();
  for (int g = 0; g < 4; ++g) EXPECT_EQ(rows(g), 0) << g;  // nothing before the first tick
  page_->startTimer();
  tick();
  ASSERT_EQ(rows(Mps), 1);
  EXPECT_EQ(cell(Mps, 1, 1), "00:a0:3e:00:00:0a");
  EXPECT_EQ(cell(Mps, 2, 1), DISPLAY("0a"));
  EXPECT_EQ(cell(Mps, 3, 1), "     35");
  EXPECT_EQ(cell(Mps, 4, 1), "");

  ASSERT_EQ(rows(Ingress), 3);
  const char* row1[] = {"10.2.0.9", "Resolved", "1200", "280", "5", "1", "  5/ 200", DISPLAY("09")};
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(cell(Ingress, c, 1), row1[c - 1]) << c;
  EXPECT_EQ(cell(Ingress, 2, 2), "0x9");
  EXPECT_EQ(cell(Ingress, 6, 2), "2");
  EXPECT_EQ(cell(Ingress, 2, 3), "0xa");

  ASSERT_EQ(rows(Egress), 3);
  const char* egress1[] = {"ACTIVE", "1200", "1", "270", DISPLAY("09"), "00001001", "00a03e10 000100a0 3e200009 0800"};
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(cell(Egress, c, 1), egress1[c - 1]) << c;
  EXPECT_EQ(cell(Egress, 1, 2), "0x5");
  EXPECT_EQ(cell(Egress, 7, 2), "01020304 05");
  EXPECT_EQ(cell(Egress, 1, 3), "Imposing");
  EXPECT_EQ(cell(Egress, 7, 3), "");

  // Only 'P', 'Q' and 'R' VCs to an address of the other grids.
  ASSERT_EQ(rows(Vcc), 2);
  const char* vcc1[] = {"  5/ 200", DISPLAY("09"), "UBR", "30", "300", "280"};
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(cell(Vcc, c, 1), vcc1[c - 1]) << c;
  EXPECT_EQ(cell(Vcc, 1, 2), "  5/ 201");
  EXPECT_EQ(cell(Vcc, 3, 2), "3?");
  EXPECT_EQ(page_->addrList().count(), 5u);  // M, E, F, G, H
}

TEST_F(MpoaPage, CodedValuesAndTheirFallbacks) {
  struct Case {
    std::string got, want;
  };
  const std::uint8_t dll[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const Case cases[] = {
      {mpoaIngressStateText(6), "Hold Down"}, {mpoaIngressStateText(9), "0x9"}, {mpoaIngressStateText(10), "0xa"},
      {mpoaEgressStateText(4), "Purging"},    {mpoaEgressStateText(5), "0x5"},  {mpoaServiceText(0), "-"},
      {mpoaServiceText(8), "ABR"},            {mpoaServiceText(3), "3?"},       {mpoaDllHeaderText(dll, 8), "01020304 05060708 "},
      {mpoaDllHeaderText(dll, 0), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(MpoaPage, OnlyAClientRunningMpoaFillsTheGrids) {
  startDriver(kScenario);
  open();
  EXPECT_EQ(page_->lecMode(0, 0), DStatsDlgMPOAPG::RunsMpoa);
  EXPECT_EQ(page_->lecMode(0, 1), DStatsDlgMPOAPG::NoMpoa);
  EXPECT_EQ(page_->lecMode(0, 2), DStatsDlgMPOAPG::NoClient);
  page_->startTimer();
  tick();
  ASSERT_EQ(rows(Mps), 1);
  clickTab(2);  // state 6
  EXPECT_EQ(page_->client(), 1);
  EXPECT_EQ(rows(Mps), 1);  // until the next tick
  tick();
  for (int g = 0; g < 4; ++g) EXPECT_EQ(rows(g), 0) << g;
  clickTab(1);
  tick();
  EXPECT_EQ(rows(Egress), 3);
}

TEST_F(MpoaPage, SelectingARowPaintsTheRowsOfItsAddress) {
  startDriver(kScenario);
  open();
  page_->onTimer();
  // Egress row 1 is E: its later ingress row (2) and its VCC (1) light up.
  h.selectCell(page_->grid(Egress), 2, 1);
  EXPECT_EQ(page_->grid(Egress)->currentCell(), (zTableCellPos{8, 1}));  // parked on the blank column
  EXPECT_EQ(painted(), (std::vector<int>{0, 2, 1, 1}));
  // Ingress row 1 is recorded by no entry: only its own grid changes.
  h.selectCell(page_->grid(Ingress), 1, 1);
  EXPECT_EQ(painted(), (std::vector<int>{0, 1, 1, 1}));
  // The same row again clears every highlight.
  h.selectCell(page_->grid(Ingress), 3, 1);
  EXPECT_EQ(painted(), (std::vector<int>{0, 0, 0, 0}));
  // The MPS row has no partner rows; the VCC row 2 (F) has ingress row 3.
  h.selectCell(page_->grid(Mps), 1, 1);
  EXPECT_EQ(painted(), (std::vector<int>{1, 0, 0, 0}));
  h.selectCell(page_->grid(Vcc), 1, 2);
  EXPECT_EQ(painted(), (std::vector<int>{0, 3, 0, 2}));
  // Highlights stay across ticks, and go with a tab change.
  page_->onTimer();
  EXPECT_EQ(painted(), (std::vector<int>{0, 3, 0, 2}));
  clickTab(3);
  EXPECT_EQ(painted(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(MpoaPage, TheAutomaticMoveToTheFirstRowPaintsNothing) {
  startDriver(kScenario);
  open();
  page_->onTimer();
  ASSERT_EQ(page_->grid(Egress)->currentCell(), (zTableCellPos{0, 0}));
  page_->onEgressSelect();  // a notification with no current row
  EXPECT_EQ(page_->grid(Egress)->currentCell(), (zTableCellPos{8, 1}));
  EXPECT_TRUE(mpoaSelectArmed);
  EXPECT_EQ(painted(), (std::vector<int>{0, 0, 0, 0}));
  // An empty grid's notification only drops its own highlight.
  clickTab(2);
  page_->onTimer();
  page_->onVccSelect();
  EXPECT_EQ(painted(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(MpoaPage, ClearRestartsOnlyTheVccPacketCounters) {
  startDriver(kScenario);
  open();
  page_->onTimer();
  page_->clearCounters();
  EXPECT_EQ(cell(Vcc, 5, 1), "0");
  EXPECT_EQ(cell(Vcc, 6, 1), "0");
  EXPECT_EQ(cell(Vcc, 5, 2), "0");
  EXPECT_EQ(cell(Ingress, 4, 1), "280");
  EXPECT_EQ(cell(Egress, 4, 1), "270");
  advance(2);
  page_->onTimer();
  EXPECT_EQ(cell(Vcc, 5, 1), "20");
  EXPECT_EQ(cell(Vcc, 6, 1), "10");
  EXPECT_EQ(cell(Vcc, 5, 2), "8");
  // Baselines are per VCI, whatever the client.
  clickTab(2);
  page_->clearCounters();  // not running MPOA: empties
  EXPECT_EQ(rows(Vcc), 0);
  clickTab(1);
  page_->onTimer();
  EXPECT_EQ(cell(Vcc, 5, 1), "20");
}

TEST_F(MpoaPage, AFailedReadEmptiesItsGridOnly) {
  startDriver(kScenario);
  open();
  page_->onTimer();
  driver_->addFault({0x101, GET_MPC_INGRESS_TBL_NROWS.type, 1, true, 0});
  page_->onTimer();
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_EQ(rows(Ingress), 0);
  EXPECT_EQ(rows(Mps), 1);
  EXPECT_EQ(rows(Egress), 3);
  // F came from the ingress grid alone, so its VCC is not listed this tick.
  EXPECT_EQ(rows(Vcc), 1);
  driver_->addFault({0x01, GET_VC_TBL_NROWS.type, 1, true, 0});
  page_->onTimer();
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  EXPECT_EQ(rows(Ingress), 3);
  EXPECT_EQ(rows(Vcc), 0);
}

TEST_F(MpoaPage, OverlongCountsFromTheDriverAreNotReadPastTheRecord) {
  // A scripted driver: the client runs MPOA, the MPS read answers far more
  // rows than its record holds, and the egress row's header length byte
  // names more bytes than the row has.
  FakeDriver fake;
  fake.answer = [](FakeDriver::Record& r) {
    req_param_t& hd = FakeDriver::header(r);
    std::uint8_t* body = r.data() + sizeof(req_param_t);
    if (hd.primitive == 0x14 && hd.type == GET_LEC_STATE.type) {
      body[0] = 7;
    } else if (hd.primitive == 0x101 && (hd.type == GET_MPC_MPS_TBL_NROWS.type || hd.type == GET_MPC_EGRESS_TBL_NROWS.type)) {
      hd.nrows = 1;
    } else if (hd.primitive == 0x101 && hd.type == GET_MPC_MPS_TBL.type) {
      hd.nrows = 60000;
    } else if (hd.primitive == 0x101 && hd.type == GET_MPC_EGRESS_TBL.type) {
      mpc_egress_row row{};
      row.state = 2;
      row.dll_len = 255;
      std::memset(row.dll, 0xab, sizeof row.dll);
      std::memcpy(body, &row, sizeof row);
    }
    return true;
  };
  hDevice = fake.handle;
  deviceOpen = 1;
  boardPresent[0] = 1;
  open();
  page_->onTimer();
  EXPECT_EQ(rows(Mps), 1);  // the one row the record has room for
  ASSERT_EQ(rows(Egress), 1);
  std::string want;
  for (int i = 0; i < 63; ++i) want += i % 4 == 3 ? "ab " : "ab";
  EXPECT_EQ(cell(Egress, 7, 1), want);
  nb_.reset();
  deviceOpen = 0;
  hDevice = INVALID_HANDLE_VALUE;
}

TEST_F(MpoaPage, WithoutTheDriverOrTheAdapterTheGridsStayEmpty) {
  open();
  page_->onTimer();
  page_->clearCounters();
  for (int g = 0; g < 4; ++g) EXPECT_EQ(rows(g), 0) << g;
  nb_.reset();
  startDriver(kScenario);
  boardPresent[0] = 0;
  open();
  boardPresent[0] = 1;
  page_->onTimer();  // no request objects were built
  for (int g = 0; g < 4; ++g) EXPECT_EQ(rows(g), 0) << g;
  EXPECT_EQ(answered(0x101, GET_MPC_MPS_TBL.type), 0);
  EXPECT_EQ(answered(0x14, GET_LEC_STATE.type), 0);
}

TEST_F(MpoaPage, CountersRunsTheDialogWithThePageStopped) {
  startDriver(kScenario);
  open();
  clickTab(2);
  page_->startTimer();
  statRefreshPeriod = 2000;
  h.onNextModal([&](QWidget* w) {
    EXPECT_EQ(kit::test::Harness::caption(w), "MPOA Counters");
    EXPECT_EQ(page_->timer(), nullptr);
    EXPECT_FALSE(page_->countersButton()->isEnabled());
    for (int g = 0; g < 4; ++g) {
      EXPECT_FALSE(page_->grid(g)->isEnabled()) << g;
      EXPECT_FALSE(page_->title(g)->isEnabled()) << g;
    }
    // The dialog opened on the page's client.
    auto* bar = qobject_cast<QTabBar*>(kit::test::Harness::find(w, IDC_MPOA_TABS));
    EXPECT_EQ(bar ? bar->currentIndex() : -1, 1);
    h.clickId(w, IDCANCEL);
  });
  h.clickId(page_->widget(), IDC_MPOA_COUNTERS);
  EXPECT_EQ(h.pendingScripts(), 0);
  EXPECT_TRUE(page_->countersButton()->isEnabled());
  EXPECT_TRUE(page_->grid(Vcc)->isEnabled());
  ASSERT_NE(page_->timer(), nullptr);
  EXPECT_EQ(page_->timer()->period(), 2000);
}

TEST_F(MpoaPage, TabTitlesAndColumnTitles) {
  struct Case {
    int clients;
    std::vector<std::string> tabs;
  };
  const Case cases[] = {
      {3, {"LEC 1", "LEC 2", "LEC 3"}},
      {7, {"LEC 1", "LEC 2", "LEC 3", "LEC 4", "LEC 5", "LEC 6", "LEC 7"}},
      {9, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
  };
  for (const Case& c : cases) {
    atmDevices.clientCount[0] = c.clients;
    open();
    std::vector<std::string> tabs;
    for (int i = 0; i < page_->tabs()->count(); ++i) tabs.push_back(page_->tabs()->tabText(i));
    EXPECT_EQ(tabs, c.tabs);
    EXPECT_EQ(page_->tabs()->selectedId(), 1);
    nb_.reset();
  }
  open();
  EXPECT_EQ(nb_->tabBar()->tabText(0).toStdString(), "MPOA");
  const std::vector<std::string> titles[] = {
      {"MAC Address", "ATM Address", "Keep Alive", " "},
      {"IP Address", "State", "Hold Time", "Frames SC", "Frames Lane", "MPS Index", "Egress MPC",
       "Egress MPC ATM Address", " "},
      {"State", "Hold Time", "MPS Index", "Rx Packets", "Ingress ATM Address", "Cache ID", "DLL Header", " "},
      {"VCC", "ATM Addres", "Type", "Time Out", "Tx Pkts", "Rx Pkts", " "},
  };
  for (int g = 0; g < 4; ++g) {
    std::vector<std::string> got;
    for (int c = 1; c <= model(g)->cols(); ++c) got.push_back(model(g)->colTitle(c));
    EXPECT_EQ(got, titles[g]) << g;
  }
}

// What a grid shows: its viewport, the part of it that is not scroll bar or
// frame, in whole rows under the title row.
int wholeRowsShown(MpoaGrid* g) {
  const int view = static_cast<QAbstractScrollArea*>(g->widget())->viewport()->height();
  return (view - g->rowHeight(0)) / g->rowHeight(1);
}

// In the statistics notebook as the Stats button opens it: at its first
// size every grid shows its title row and at least one whole row, one under
// the other inside the page; a taller and wider window gives the first three
// grids room for all their rows and every grid the page's width.
TEST_F(MpoaPage, GridHeightsFollowTheirRowCounts) {
  startDriver(kScenario);
  DStatsDlg* nb = openNotebook(0);
  auto* page = static_cast<DStatsDlgMPOAPG*>(nb->page(StatsMPOA));
  ASSERT_NE(page, nullptr);
  nb->selectPage(page);
  nb->onPageChange();
  h.step(10);
  ASSERT_EQ(page->grid(Mps)->model()->rows(), 1);
  ASSERT_EQ(page->grid(Ingress)->model()->rows(), 3);
  ASSERT_EQ(page->grid(Egress)->model()->rows(), 3);
  auto placed = [&](const char* when) {
    SCOPED_TRACE(when);
    int above = 0;
    for (int g = 0; g < DStatsDlgMPOAPG::kGrids; ++g) {
      const QRect title = page->title(g)->widget()->geometry();
      const QRect grid = page->grid(g)->widget()->geometry();
      EXPECT_GE(title.top(), above) << g;
      EXPECT_GT(grid.top(), title.bottom()) << g;
      EXPECT_LE(grid.bottom(), page->widget()->height()) << g;
      EXPECT_LE(grid.right(), page->widget()->width()) << g;
      EXPECT_GE(wholeRowsShown(page->grid(g)), 1) << g;
      above = grid.bottom();
    }
  };
  placed("first size");
  const int firstWidth = page->grid(Vcc)->widget()->width();
  const int firstVcc = page->grid(Vcc)->widget()->height();

  nb->widget()->resize(nb->widget()->width() + 200, nb->widget()->height() + 400);
  h.processEvents();
  h.step(10);
  placed("enlarged");
  for (int g : {Mps, Ingress, Egress})
    EXPECT_GE(wholeRowsShown(page->grid(g)), page->grid(g)->model()->rows()) << g;
  EXPECT_GT(page->grid(Vcc)->widget()->height(), firstVcc);
  for (int g = 0; g < DStatsDlgMPOAPG::kGrids; ++g) EXPECT_EQ(page->grid(g)->widget()->width(), firstWidth + 200) << g;
  delete notebook_;
}

TEST_F(MpoaPage, InTheNotebookTheMpoaTabPollsOnlyWhenOnTop) {
  startDriver(kScenario);
  DStatsDlg* nb = openNotebook(0);
  auto* page = static_cast<DStatsDlgMPOAPG*>(nb->page(StatsMPOA));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->timer(), nullptr);
  nb->selectPage(page);
  nb->onPageChange();  // as the tab's selection notification
  ASSERT_NE(page->timer(), nullptr);
  EXPECT_EQ(page->grid(Mps)->model()->rows(), 0);  // empty until the first tick
  h.step(10);
  EXPECT_EQ(page->grid(Mps)->model()->rows(), 1);
  delete notebook_;
}

}  // namespace
