// The global settings notebook on real widgets (offscreen) over the
// simulated driver in-process: the pages as they open, what OK sets and
// sends, what Cancel leaves, the font chosen on the way, the console-only
// request trace switch, the read-only connection limits and the notebook
// without a driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTabBar>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "applet/config/reg_edit.h"
#include "dai/dai_api.h"
#include "dai/dai_records.h"
#include "applet/model/atm_devices.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/widgets/my_table.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/global/global_dlg.h"
#include "applet/stats/global_ids.h"
#include "applet/stats/global/global_pages.h"
#include "applet/stats/stats_globals.h"
#include "applet/tests/gui_testing.h"
#include "platform/kit/app.h"
#include "platform/kit/controls.h"
#include "platform/kit/harness.h"
#include "platform/kit/tooltip.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/scenario.h"

namespace {
namespace fs = std::filesystem;
using kit::test::Harness;

// One DaiSigDbgTrace record as the driver received it.
struct Trace {
  // Defaulted == lets the test compare whole sent sequences as vectors.
  std::uint8_t layer, level;
  bool operator==(const Trace&) const = default;
};

class GlobalSettings : public GuiTest {
 protected:
  GlobalSettings() : GuiTest("pelora_global_") {}

  // The notebook reads and writes these process globals, so each test starts from the same values.
  // Default limits show as 1024, 24 and 256.
  void SetUp() override {
    GuiTest::SetUp();
    serveDriver();
    openDevice();
    statRefreshPeriod = 1000;
    advancedSettingsFlag = consoleActive = traceDaiCalls = 0;
    debugApi = debugUme = debugQ93b = 0;
    gridFont = zFontSpec::fromPoints("Arial", 8, 400, 2);
    atmDevices.sigGlobal = sigGlobalCfg_s{};
  }

  // Builds the notebook and runs it with script inside; answers accepted.
  int run(const std::function<void(DGlobalDlg&)>& script) {
    // The modal callback runs once the notebook's loop starts. built is set before modal(), so the
    // script always sees the notebook.
    DGlobalDlg* built = nullptr;
    h.onNextModal([&](QWidget*) {
      script(*built);
      // A notebook still open after the script is ended with −1, so modal() returns and accepted
      // stays 0.
      if (kit::isModal(built->widget())) {  // a refused OK must not hang the test
        ADD_FAILURE() << "the notebook is still open";
        built->endDlg(-1);
      }
    });
    DGlobalDlg nb(nullptr);
    built = &nb;
    nb.modal();
    return nb.accepted;
  }

  static QWidget* item(zWindow* page, int id) { return Harness::find(page, id); }
  static bool checked(zWindow* page, int id) { return qobject_cast<QCheckBox*>(item(page, id))->isChecked(); }
  static std::string shown(zWindow* page, int id) { return qobject_cast<QLineEdit*>(item(page, id))->text().toStdString(); }

  // Picks the debug-trace records out of the driver's journal. The size is the full 320-byte
  // record. The input size is 27: the signalling header plus the 3-byte body. Link and unit are 0,
  // as GlobalSigRequest builds them.
  std::vector<Trace> traces() const {
    std::vector<Trace> out;
    for (const sim::JournalEntry& e : driver_->journal()) {
      req_param_t hdr;
      std::memcpy(&hdr, e.in.data(), sizeof hdr);
      if (hdr.primitive != 0x22 || hdr.type != 3) continue;
      EXPECT_EQ(hdr.size, 320);
      EXPECT_EQ(hdr.sizeInOut, 27);
      EXPECT_EQ(hdr.link, 0);
      EXPECT_EQ(hdr.unit, 0);
      sigDbgTrace_s body;
      std::memcpy(&body, e.in.data() + sizeof(SigDaiMsgHdr), sizeof body);
      EXPECT_EQ(body.link, 0);
      out.push_back({body.layer, body.level});
    }
    return out;
  }
  // Counts whole log lines equal to line; each sendDbgTrace writes one "DaiSigDbgTrace".
  int logCount(const std::string& line) const {
    std::istringstream in(log_.str());
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
  }

};

TEST_F(GlobalSettings, PagesOpenOnTheValuesInForce) {
  advancedSettingsFlag = 1;
  debugUme = 1;
  run([&](DGlobalDlg& nb) {
    EXPECT_EQ(Harness::caption(nb.widget()), "Global Settings");
    ASSERT_EQ(nb.tabBar()->count(), 3);
    EXPECT_EQ(nb.tabBar()->tabText(0), "Application");
    EXPECT_EQ(nb.tabBar()->tabText(1), "Connections");
    EXPECT_EQ(nb.tabBar()->tabText(2), "Debugging");
    DGlobalDlgAppPG* app = nb.appPage();
    EXPECT_EQ(app->rateBox()->count(), 8);
    // The period in force is selected in the rate box among its 8 entries.
    EXPECT_EQ(app->rateBox()->text(), "1000");
    EXPECT_TRUE(checked(app, IDC_GLOBAL_ADVANCED));
    EXPECT_EQ(qobject_cast<QCheckBox*>(item(app, IDC_GLOBAL_ADVANCED))->text(), " ");
    EXPECT_EQ(app->tips()->tipFor(item(app, IDC_GLOBAL_RATE)), "Sets data refresh rate in milliseconds");
    EXPECT_EQ(app->tips()->tipFor(item(app, IDC_GLOBAL_ADVANCED)), "Enables LES/LECS tabs");
    DGlobalDlgDebugPG* dbg = nb.debugPage();
    EXPECT_FALSE(checked(dbg, IDC_GLOBAL_DEBUG_API));
    EXPECT_TRUE(checked(dbg, IDC_GLOBAL_DEBUG_UME));
    EXPECT_FALSE(checked(dbg, IDC_GLOBAL_DEBUG_Q93B));
    EXPECT_EQ(zWindow::of(item(dbg, IDC_GLOBAL_BUILD))->text(), "1999102512");
    // The device is open, so the notebook built its request.
    EXPECT_NE(nb.request(), nullptr);
    nb.pressButton(zNotebookDialog::CancelId);
  });
}

// The rate list runs 250 .. 16000; Home and End pick its ends as a user would.
TEST_F(GlobalSettings, RateShowsThePeriodInForceAndOkSetsTheOneChosen) {
  // Home picks the list's first entry, End its last, and Down the entry after 1000. OK parses the
  // shown text with strtol into statRefreshPeriod.
  const struct {
    std::int32_t before;
    const char* shownFirst;
    int key;  // 0: no choice
    std::int32_t after;
  } cases[] = {
      {4000, "4000", Qt::Key_Home, 250},
      {250, "250", Qt::Key_End, 16000},
      {16000, "16000", 0, 16000},
      {1000, "1000", Qt::Key_Down, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    statRefreshPeriod = c.before;
    EXPECT_EQ(run([&](DGlobalDlg& nb) {
                zComboBoxStatic* rate = nb.appPage()->rateBox();
                EXPECT_EQ(rate->text(), c.shownFirst);
                if (c.key) h.key(rate->widget(), c.key);
                nb.pressButton(zNotebookDialog::OkId);
              }),
              1);
    EXPECT_EQ(statRefreshPeriod, c.after);
  }
}

// A box set by code raises no click, so changed() stays false and OK sends nothing. The kit still
// stores every bound box after OK, so debugQ93b and the advanced flag take their new values.
TEST_F(GlobalSettings, OkWithoutASwitchClickStoresTheBoxesButSendsNothing) {
  EXPECT_EQ(run([&](DGlobalDlg& nb) {
              // Set by code, not clicked: no notification.
              static_cast<zCheckBox*>(nb.debugPage()->control(IDC_GLOBAL_DEBUG_Q93B))->setCheck(true);
              h.clickId(nb.appPage()->widget(), IDC_GLOBAL_ADVANCED);
              nb.pressButton(zNotebookDialog::OkId);
            }),
            1);
  EXPECT_EQ(debugQ93b, 1u);
  EXPECT_EQ(advancedSettingsFlag, 1);
  EXPECT_TRUE(traces().empty());
  EXPECT_EQ(logCount("DaiSigDbgTrace"), 0);
}

// Any click on a switch sends all three on OK, in layer order, with the
// values the boxes show; a box clicked back still counts as a change.
TEST_F(GlobalSettings, AClickedSwitchSendsAllThreeOnOk) {
  // The layers 1, 2 and 4 follow kGlobalDebugSwitches. Each level is the switch's value in its low
  // byte. Clicking UME twice puts it back yet still sends all three.
  const struct {
    const char* name;
    DWORD api, ume, q93b;
    std::vector<int> clicks;
    std::vector<Trace> sent;
  } cases[] = {
      {"ume twice", 1, 0, 1, {IDC_GLOBAL_DEBUG_UME, IDC_GLOBAL_DEBUG_UME}, {{1, 1}, {2, 0}, {4, 1}}},
      {"api on", 0, 0, 0, {IDC_GLOBAL_DEBUG_API}, {{1, 1}, {2, 0}, {4, 0}}},
      {"all off", 1, 1, 1, {IDC_GLOBAL_DEBUG_API, IDC_GLOBAL_DEBUG_UME, IDC_GLOBAL_DEBUG_Q93B},
       {{1, 0}, {2, 0}, {4, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, so journal and log counts cover one run only.
    driver_->clearJournal();
    log_.str("");
    debugApi = c.api;
    debugUme = c.ume;
    debugQ93b = c.q93b;
    EXPECT_EQ(run([&](DGlobalDlg& nb) {
                for (int id : c.clicks) h.clickId(nb.debugPage()->widget(), id);
                nb.pressButton(zNotebookDialog::OkId);
              }),
              1);
    EXPECT_EQ(traces(), c.sent);
    EXPECT_EQ(logCount("DaiSigDbgTrace"), 3);
    // The driver took every switch, so none was put back, and the globals equal what was sent.
    EXPECT_EQ((std::vector<Trace>{{1, static_cast<std::uint8_t>(debugApi)},
                                  {2, static_cast<std::uint8_t>(debugUme)},
                                  {4, static_cast<std::uint8_t>(debugQ93b)}}),
              c.sent);
    // The simulated adapter keeps the last trace body it received: link 0, then the Q93B layer and
    // its level.
    const Trace last = c.sent.back();
    EXPECT_EQ(driver_->withModel([](sim::Model& m) { return m.adapters[0].sig.trace; }),
              (std::array<std::uint8_t, 3>{0, last.layer, last.level}));
  }
}

TEST_F(GlobalSettings, ApplyAndCancelKeepNothingButAnAcceptedFont) {
  const zFontSpec before = gridFont;
  EXPECT_EQ(run([&](DGlobalDlg& nb) {
              DGlobalDlgAppPG* app = nb.appPage();
              h.key(app->rateBox()->widget(), Qt::Key_Home);
              h.clickId(app->widget(), IDC_GLOBAL_ADVANCED);
              h.clickId(nb.debugPage()->widget(), IDC_GLOBAL_DEBUG_API);
              // A font form cancelled changes nothing; one accepted changes
              // the table font at once.
              h.onNextModal([&](QWidget* form) {
                h.clickId(form, 1003);  // Bold
                // 2 closes the font form cancelled; 1, below, accepts it.
                h.clickId(form, 2);
              });
              h.clickId(app->widget(), IDC_GLOBAL_FONTS);
              // onFonts edits a copy, so a cancelled form leaves gridFont the same byte for byte.
              EXPECT_EQ(std::memcmp(&gridFont, &before, sizeof gridFont), 0);
              h.onNextModal([&](QWidget* form) {
                h.clickId(form, 1003);
                h.clickId(form, 1);
              });
              h.clickId(app->widget(), IDC_GLOBAL_FONTS);
              EXPECT_EQ(gridFont.weight, 700);
              // Apply returns 1 and stores no page, so the clicked advanced box has not reached
              // its flag.
              nb.pressButton(zNotebookDialog::ApplyId);
              EXPECT_EQ(advancedSettingsFlag, 0);
              nb.pressButton(zNotebookDialog::CancelId);
            }),
            0);
  // The accepted font was written straight to gridFont, so Cancel does not undo it.
  EXPECT_EQ(gridFont.weight, 700);
  EXPECT_EQ(statRefreshPeriod, 1000);
  EXPECT_EQ(advancedSettingsFlag, 0);
  EXPECT_EQ(debugApi, 0u);
  EXPECT_TRUE(traces().empty());
}

TEST_F(GlobalSettings, TheRequestTraceSwitchIsOfferedInConsoleModeOnly) {
  for (std::int32_t console : {0, 1}) {
    SCOPED_TRACE(console);
    consoleActive = console;
    traceDaiCalls = 0;
    EXPECT_EQ(run([&](DGlobalDlg& nb) {
                // A widget on a page not shown reports isVisible false, so the Debugging page is
                // selected first.
                nb.selectPage(nb.debugPage());
                QWidget* box = item(nb.debugPage(), IDC_GLOBAL_DAI_CALLS);
                EXPECT_EQ(box->isVisible(), console == 1);
                if (console) h.clickId(nb.debugPage()->widget(), IDC_GLOBAL_DAI_CALLS);
                nb.pressButton(zNotebookDialog::OkId);
              }),
              1);
    // The trace box is stored by the kit like any bound box.
    EXPECT_EQ(traceDaiCalls, console);
    EXPECT_TRUE(traces().empty());  // not a signalling switch
  }
  traceDaiCalls = 0;
}

TEST_F(GlobalSettings, ConnectionLimitsAreShownAndNeverWritten) {
  const struct {
    sigGlobalCfg_s limits;
    const char* shown[3];
  } cases[] = {
      {sigGlobalCfg_s{}, {"1024", "24", "256"}},
      {[] {
         sigGlobalCfg_s g;
         g.PtToPt = 2048;
         g.PtToMpt = 0;
         g.EndPtsOnptTompt = 12345;  // read-only: shown whole, never cut
         return g;
       }(),
       {"2048", "0", "12345"}},
      {[] {
         sigGlobalCfg_s g;
         // The largest 32-bit value needs all ten digit positions of the format.
         g.PtToPt = 4294967295u;
         g.PtToMpt = 100000;
         g.EndPtsOnptTompt = 1;
         return g;
       }(),
       {"4294967295", "100000", "1"}},
  };
  const int ids[3] = {IDC_GLOBAL_PT_TO_PT, IDC_GLOBAL_PT_TO_MPT, IDC_GLOBAL_END_PTS};
  for (const auto& c : cases) {
    atmDevices.sigGlobal = c.limits;
    EXPECT_EQ(run([&](DGlobalDlg& nb) {
                nb.selectPage(nb.connectPage());
                for (int i = 0; i < 3; ++i) {
                  EXPECT_EQ(shown(nb.connectPage(), ids[i]), c.shown[i]);
                  QWidget* field = item(nb.connectPage(), ids[i]);
                  // All its digits in sight: the text, the edit's margins and frame fit.
                  EXPECT_LE(QFontMetrics(field->font()).horizontalAdvance(c.shown[i]) + 8, field->width())
                      << c.shown[i];
                  h.focus(field);
                  // Typing into a read-only field leaves its text as it was.
                  h.type(field, "9");
                  EXPECT_EQ(shown(nb.connectPage(), ids[i]), c.shown[i]);
                }
                nb.pressButton(zNotebookDialog::OkId);
              }),
              1);  // a limit of 0 does not hold up OK
    // The page binds copies, so the model's limits are never written back.
    EXPECT_EQ(atmDevices.sigGlobal.PtToPt, c.limits.PtToPt);
    EXPECT_EQ(atmDevices.sigGlobal.PtToMpt, c.limits.PtToMpt);
    EXPECT_EQ(atmDevices.sigGlobal.EndPtsOnptTompt, c.limits.EndPtsOnptTompt);
  }
}

TEST_F(GlobalSettings, WithoutTheDriverOkStillSetsThePeriodAndTheSwitches) {
  // With the device closed, the notebook builds no request.
  dai_close(0, hDevice);
  deviceOpen = 0;
  hDevice = INVALID_HANDLE_VALUE;
  // Cleared after the close, so any record left would come from the notebook.
  driver_->clearJournal();
  EXPECT_EQ(run([&](DGlobalDlg& nb) {
              EXPECT_EQ(nb.request(), nullptr);
              h.key(nb.appPage()->rateBox()->widget(), Qt::Key_End);
              // The click sets changed, but with no request nothing is sent. The kit's store still
              // sets debugQ93b, which the caller would write to the registry.
              h.clickId(nb.debugPage()->widget(), IDC_GLOBAL_DEBUG_Q93B);
              nb.pressButton(zNotebookDialog::OkId);
            }),
            1);
  EXPECT_EQ(statRefreshPeriod, 16000);
  EXPECT_EQ(debugQ93b, 1u);
  EXPECT_TRUE(driver_->journal().empty());
  EXPECT_EQ(logCount("DaiSigDbgTrace"), 0);
}

}  // namespace
