// The signalling page: states, lamps and the registered address over the
// simulated driver and a scripted one, the VC grid with its baselines and
// the rows it leaves alone, and the notebook handing the one running timer
// from page to page as tabs change.
#include <gtest/gtest.h>

#include <QTabBar>
#include <cstring>

#include "dai/fake_driver_testing.h"
#include "applet/model/atm_devices.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/aal5_page.h"
#include "applet/stats/signalling_page.h"
#include "applet/stats/stats_globals.h"
#include "applet/stats/stats_ids.h"
#include "applet/stats/stats_testing.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/timer.h"

namespace {

using SignallingPage = StatsMachine;

DStatsDlgSignallingPG* sigPage(DStatsDlg* nb) { return static_cast<DStatsDlgSignallingPG*>(nb->page(StatsSignalling)); }
// Columns are 1 for the VPI/VCI text, 2 for frames in and 3 for frames out; row 1 is bound to VCI
// 16 and row 2 to VCI 5, and each count is the driver's value less the row's baseline.
std::string cell(DStatsDlgSignallingPG* p, int col, int row) { return p->grid()->model()->text({col, row}); }
zBitmapButton* lamp(zForm* p, int id) { return static_cast<zBitmapButton*>(p->control(id)); }

std::vector<std::string> tabs(DStatsDlg* nb) {
  std::vector<std::string> t;
  for (int i = 0; i < nb->tabBar()->count(); ++i) t.push_back(nb->tabBar()->tabText(i).toStdString());
  return t;
}

TEST_F(SignallingPage, TheDemoPrimaryShowsItsRegisteredLinkAndSignallingVcs) {
  startDriver();
  advance(5);
  DStatsDlg* nb = openNotebook(0);
  // Every page is in every build: the primary gets the whole stack.
  EXPECT_EQ(tabs(nb), (std::vector<std::string>{"Signalling", "AAL5", "LEC", "MPOA", "CIP"}));
  DStatsDlgSignallingPG* page = sigPage(nb);
  ASSERT_EQ(nb->currentPage(), page);
  EXPECT_EQ(text(page, IDC_SIG_TEXT_ILMI), "ILMI Registered");
  EXPECT_EQ(text(page, IDC_SIG_TEXT_QSAAL), "Data transfer ready");
  EXPECT_EQ(text(page, IDC_SIG_TEXT_SIG), "Signalling Ready");
  for (int id : {IDC_SIG_LED_ILMI, IDC_SIG_LED_QSAAL, IDC_SIG_LED_SIG}) {
    EXPECT_TRUE(lamp(page, id)->isEnabled()) << id;
    EXPECT_TRUE(lamp(page, id)->check()) << id;
  }
  EXPECT_EQ(text(page, IDC_SIG_PREFIX), "47:00:79:00:00:00:00:00:00:00:00:00:00");
  EXPECT_EQ(text(page, IDC_SIG_ESI), "00:a0:3e:10:00:01-00");
  EXPECT_EQ(page->grid()->model()->colTitle(2), "Frames In");
  EXPECT_EQ(page->grid()->model()->rowTitle(2), "Signalling");
  // The grid formats "%3d/%4d" from the adapter's VPI and the row's VCI, so VPI 0 and VCI 16 give
  // "  0/  16".
  EXPECT_EQ(cell(page, 1, 1), "  0/  16");
  EXPECT_EQ(cell(page, 1, 2), "  0/   5");
  EXPECT_NE(cell(page, 2, 2), "0");

  // Clear calls refreshPage(true), which skips the state refresh and makes the grid store each
  // current count as its baseline, so every count cell reads "0" at once.
  nb->pressButton(zNotebookDialog::OkId);  // Clear: the grid only
  for (int r : {1, 2})
    for (int c : {2, 3}) EXPECT_EQ(cell(page, c, r), "0") << c << "," << r;
  EXPECT_EQ(text(page, IDC_SIG_TEXT_ILMI), "ILMI Registered");
  advance(3);
  h.step(10);
  EXPECT_EQ(cell(page, 2, 1), "3");  // ILMI: a frame a second each way
  EXPECT_EQ(cell(page, 3, 2), "6");  // signalling: two
}

TEST_F(SignallingPage, TabChangesHandTheOneTimerOnAtThePeriodOfTheMoment) {
  startDriver();
  DStatsDlg* nb = openNotebook(0);
  DStatsDlgSignallingPG* sig = sigPage(nb);
  TimerPage* aal = nb->page(StatsAAL5);
  ASSERT_NE(sig->timer(), nullptr);
  EXPECT_EQ(aal->timer(), nullptr);
  // startTimerWith returns early while a timer exists, so the running page keeps its 1000 ms
  // period until its timer is rebuilt.
  statRefreshPeriod = 2000;  // the page on top keeps its old period
  EXPECT_EQ(sig->timer()->period(), 1000);
  nb->tabBar()->setCurrentIndex(1);
  // The tab change stops the signalling page's timer and builds the AAL5 page's timer, leaving
  // exactly one.
  EXPECT_EQ(kit::liveTimerCount(), 1);
  EXPECT_EQ(sig->timer(), nullptr);
  ASSERT_NE(aal->timer(), nullptr);
  EXPECT_EQ(aal->timer()->period(), 2000);
  EXPECT_EQ(nb->currentPage(), aal);
  EXPECT_EQ(nb->previousPage(), aal);
  // Only the page on top asks the driver.
  const int sigAsked = answered(DaiSigLnkStatus.prim, DaiSigLnkStatus.type);
  const int aalAsked = answered(GET_AAL_DRV_STATS.prim, GET_AAL_DRV_STATS.type);
  h.step(20);
  EXPECT_EQ(answered(DaiSigLnkStatus.prim, DaiSigLnkStatus.type), sigAsked);
  EXPECT_EQ(answered(GET_AAL_DRV_STATS.prim, GET_AAL_DRV_STATS.type), aalAsked + 1);
  // Clear acts on the page on top.
  advance(2);
  // The hidden page is refreshed by hand so its cell is current; the Clear below must leave it
  // unchanged, because only the page on top resets its baselines.
  sig->onTimer();
  const std::string sigFrames = cell(sig, 2, 2);
  nb->pressButton(zNotebookDialog::OkId);
  EXPECT_EQ(cell(sig, 2, 2), sigFrames);
  EXPECT_EQ(text(aal, IDC_AAL5_RX_CELLS), "0");
  nb->tabBar()->setCurrentIndex(0);
  EXPECT_EQ(aal->timer(), nullptr);
  ASSERT_NE(sig->timer(), nullptr);
  // Returning to the tab builds a new timer, which takes the period in force now, 2000 ms.
  EXPECT_EQ(sig->timer()->period(), 2000);
}

TEST_F(SignallingPage, AnActiveBackupShowsItsPartnersStackBesideItsOwnAal5) {
  startDriver();
  advance(5);
  advancedSettingsFlag = 1;  // every page of the stack, the LES and LECS pages too
  atmDevices.phy[1].rlPrimaryRead = 0;
  atmDevices.phy[1].boardStatus = 0;
  atmDevices.phy[1].partner = 0;
  DStatsDlg* nb = openNotebook(1);
  // Opening the backup's notebook gives adapter 0 as the stack adapter, while the AAL5 page keeps
  // showing adapter 1.
  EXPECT_EQ(nb->stackAdapter(), 0);
  EXPECT_EQ(tabs(nb).front(), "Signalling");
  EXPECT_EQ(text(nb->page(StatsAAL5), IDC_AAL5_ADAPTER), "2");
  for (const sim::JournalEntry& e : driver_->journal()) {
    // The primitive is read as a little-endian 16-bit value from the first two request bytes, and
    // the link is byte 4; signalling and VC table requests must go to the stack adapter 0, AAL5
    // statistics to adapter 1.
    const int prim = e.in[0] | e.in[1] << 8, link = e.in[4];
    if (prim == DaiSigLnkStatus.prim || prim == GET_VC_TBL.prim) {
      EXPECT_EQ(link, 0);
    } else if (prim == GET_AAL_DRV_STATS.prim) {
      EXPECT_EQ(link, 1);
    }
  }
}

// ------------------------------------------------ a scripted signalling driver

struct VcRow {
  std::uint16_t vci;
  std::uint32_t out, in;
};

class ScriptedSignalling : public StatsMachine {
 protected:
  void SetUp() override {
    StatsMachine::SetUp();
    fake_ = std::make_unique<FakeDriver>();
    fake_->answer = [this](FakeDriver::Record& r) {
      req_param_t& hdr = FakeDriver::header(r);
      if (hdr.primitive == DaiSigLnkStatus.prim) {
        // The link status reply is copied right after the signalling message header, where the
        // page reads sigLinkStatus_s.
        std::memcpy(r.data() + sizeof(SigDaiMsgHdr), &status_, sizeof status_);
      } else if (hdr.primitive == GET_VC_TBL.prim && hdr.type == GET_VC_TBL.type) {
        // Setting nrows matters: the grid ignores any reply with one row or none.
        hdr.nrows = static_cast<std::uint16_t>(vcs_.size());
        for (std::size_t i = 0; i < vcs_.size(); ++i) {
          std::uint8_t* row = r.data() + sizeof(req_param_t) + i * VC_TBL_ROW;
          std::memcpy(row, &vcs_[i].vci, 2);
          // Frames out at offset 16 and frames in at offset 20 match the page's kVcFramesOut and
          // kVcFramesIn.
          std::memcpy(row + 16, &vcs_[i].out, 4);
          std::memcpy(row + 20, &vcs_[i].in, 4);
        }
      }
      return true;
    };
    // The page's sigInfo and vccInfo are built on hDevice, so they reach this fake driver.
    hDevice = fake_->handle;
    deviceOpen = 1;
    boardPresent[0] = 1;
    atmDevices.phy[0].boardStatus = 0;  // active, as the main dialog's poll read it
    status_.ilmi = 2;
    status_.saal = 9;
    status_.sig = 1;
    // Byte i is 0x11 times (i mod 15 plus 1): bytes 0 to 12 give the prefix 11 to dd, bytes 13 to
    // 18 give the ESI ee:ff:11:22:33:44, and byte 19 gives the selector 55.
    for (std::uint8_t i = 0; i < 20; ++i) status_.atmAddr.nmbStr[i] = static_cast<std::uint8_t>(0x11 * (i % 15 + 1));
  }
  void TearDown() override {
    StatsMachine::TearDown();
    // The fake is dropped only after the base teardown has run.
    fake_.reset();
  }
  std::unique_ptr<FakeDriver> fake_;
  sigLinkStatus_s status_{};
  // VCI 5 answers out 7 and in 8, VCI 16 out 1 and in 2; VCI 32 is bound to no grid row.
  std::vector<VcRow> vcs_{{5, 7, 8}, {16, 1, 2}, {32, 9, 9}};
};

TEST_F(ScriptedSignalling, LampsTextsAndAddressByState) {
  struct Case {
    std::uint8_t ilmi, saal, sig;
    bool enabled[3], lit[3];
    const char* texts[3];
    bool address;
  };
  // A lamp is enabled unless its state maps to LED_CONFIGURED, and it is checked only for LED_UP.
  // The address fields are filled only when the ILMI state is 2 (registered) or 3 (static).
  const Case cases[] = {
      {3, 9, 1, {true, true, true}, {true, true, true},
       {"ILMI Static Registration", "Data transfer ready", "Signalling Ready"}, true},
      {1, 3, 0, {false, false, false}, {false, false, false},
       {"ILMI Registering", "Outgoing disconnection pending", "Signalling Disconnected"}, false},
      {255, 255, 255, {true, true, true}, {false, false, false},
       {"ILMI Not configured", "SSCOP Not configured", "Signalling Not configured"}, false},
      {0, 10, 2, {true, false, false}, {false, false, false}, {"ILMI Disabled", "XXXX", "XXXX"}, false},
      {2, 9, 1, {true, true, true}, {true, true, true}, {"ILMI Registered", "Data transfer ready", "Signalling Ready"},
       true},
  };
  DStatsDlgSignallingPG* page = sigPage(openNotebook(0));
  const int lamps[] = {IDC_SIG_LED_ILMI, IDC_SIG_LED_QSAAL, IDC_SIG_LED_SIG};
  const int texts[] = {IDC_SIG_TEXT_ILMI, IDC_SIG_TEXT_QSAAL, IDC_SIG_TEXT_SIG};
  for (const Case& c : cases) {
    SCOPED_TRACE("ilmi " + std::to_string(c.ilmi));
    status_.ilmi = c.ilmi, status_.saal = c.saal, status_.sig = c.sig;
    page->onTimer();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(lamp(page, lamps[i])->isEnabled(), c.enabled[i]) << i;
      EXPECT_EQ(lamp(page, lamps[i])->check(), c.lit[i]) << i;
      EXPECT_EQ(text(page, texts[i]), c.texts[i]);
    }
    EXPECT_EQ(text(page, IDC_SIG_PREFIX), c.address ? "11:22:33:44:55:66:77:88:99:aa:bb:cc:dd" : "");
    EXPECT_EQ(text(page, IDC_SIG_ESI), c.address ? "ee:ff:11:22:33:44-55" : "");
  }
  // An unchanged lamp state is not written again.
  lamp(page, IDC_SIG_LED_ILMI)->setCheck(false);
  page->onTimer();
  EXPECT_FALSE(lamp(page, IDC_SIG_LED_ILMI)->check());
  deviceOpen = 0;
}

TEST_F(ScriptedSignalling, GridRowsFollowTheirVcisAndMissingOnesStayAsTheyWere) {
  atmDevices.phy[0].vpi = 12;
  DStatsDlgSignallingPG* page = sigPage(openNotebook(0));
  // With VPI 12 the row reads " 12/  16"; the baselines are still zero, so row 1 shows in 2 and
  // out 1, and row 2 shows in 8 and out 7.
  EXPECT_EQ(cell(page, 1, 1), " 12/  16");
  EXPECT_EQ(cell(page, 2, 1), "2");
  EXPECT_EQ(cell(page, 3, 1), "1");
  EXPECT_EQ(cell(page, 2, 2), "8");
  EXPECT_EQ(cell(page, 3, 2), "7");
  vcs_ = {{16, 11, 22}, {40, 1, 1}};  // no VCI 5
  // findVc finds no VCI 5, so row 2 keeps its 8 while row 1 takes the new in count of 22.
  page->onTimer();
  EXPECT_EQ(cell(page, 2, 1), "22");
  EXPECT_EQ(cell(page, 2, 2), "8");
  vcs_ = {{16, 50, 50}};  // one row: the grid is left alone
  // With nrows 1, refresh returns before touching any row.
  page->onTimer();
  EXPECT_EQ(cell(page, 2, 1), "22");
  // The frame counts go negative when the driver's counters go back.
  vcs_ = {{16, 11, 22}, {5, 7, 8}};
  // Clearing stores baselines of in 22 and out 11 for row 1. The next counts give 25 − 22 = 3 and
  // 10 − 11 = −1, and row 2 gives 8 − 8 = 0.
  page->clearCounters();
  vcs_ = {{16, 10, 25}, {5, 7, 8}};
  page->onTimer();
  EXPECT_EQ(cell(page, 2, 1), "3");
  EXPECT_EQ(cell(page, 3, 1), "-1");
  EXPECT_EQ(cell(page, 2, 2), "0");
  deviceOpen = 0;
}

}  // namespace
