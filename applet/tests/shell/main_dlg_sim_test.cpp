// The main dialog over the demo machine: start-up load and grid, De-Activate
// switching the simulated pair and the next poll showing it, the poll
// period while active and inactive, the board load's failure paths, the
// dialog without a driver, and console mode's sample adapters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <filesystem>
#include <string>
#include <vector>

#include "dai/dai_api.h"
#include "applet/resources/pelora_ids.h"
#include "applet/shell/adapter_load.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "applet/tests/shell/applet_fixture.h"
#include "platform/win32/msgbox.h"
#include "sim/control.h"
#include "sim/faults_testing.h"

namespace {

constexpr int kPollTicks = 60;  // 6000 ms of 100 ms ticks

struct Row {
  const char *type, *dataLink, *mac, *status, *switchConfig;
};

void expectRow(const DMainDlg& d, int r, const Row& want) {
  SCOPED_TRACE("row " + std::to_string(r));
  auto* m = d.grid()->model();
  EXPECT_EQ(m->text({2, r}), want.type);
  EXPECT_EQ(m->text({3, r}), want.dataLink);
  EXPECT_EQ(m->text({4, r}), want.mac);
  EXPECT_EQ(m->text({5, r}), want.status);
  EXPECT_EQ(m->text({6, r}), want.switchConfig);
}

zColor rowColour(const DMainDlg& d, int r) {
  auto* a = d.grid()->model()->attr<zTableBackColorAttr>({1, r});
  return a ? a->color : zColor{-1, -1, -1};
}

int pairState(sim::Driver& driver, int board) {
  return driver.withModel([board](sim::Model& m) { return int{m.adapters[board].rls.state}; });
}

TEST_F(AppletMachine, StartUpShowsTheDemoAdapters) {
  startDriver();
  auto d = openMainDialog();
  ASSERT_EQ(d->grid()->model()->rows(), 3);
  expectRow(*d, 1, {"Primary", "1", "00:a0:3e:10:00:01", "Active", "Auto"});
  expectRow(*d, 2, {"Backup", " ", "-", "Available", " "});
  expectRow(*d, 3, {"Primary", "3", "00:a0:3e:10:00:03", "Active", ""});
  EXPECT_EQ(rowColour(*d, 1), (zColor{0, 255, 0}));
  EXPECT_EQ(rowColour(*d, 2), (zColor{255, 255, 0}));
  EXPECT_EQ(cell(*d, 1, 1), "[  1  ]");
  EXPECT_EQ(d->grid()->currentCell(), (zTableCellPos{7, 1}));
  EXPECT_EQ(d->driverVersion(), "Kr7140 ATM driver 3.04.12 (simulated)");
  EXPECT_EQ(d->statusLine()->itemText(0), "Adapter 1: Active, backup is adapter 2");
  EXPECT_EQ(atmDevices.phy[1].statusSentence.str(), "Adapter 2: Available, for adapter 1");
  EXPECT_TRUE(d->button(IDC_MAIN_SWITCH)->isVisible());
  EXPECT_EQ(d->button(IDC_MAIN_SWITCH)->text(), "De-Activate");
  EXPECT_TRUE(d->button(IDC_MAIN_STATS)->isEnabled());
  EXPECT_FALSE(d->button(IDC_MAIN_BANNER)->isEnabled());
  EXPECT_EQ(adapterTitle.str(), "Adapter 1 - 00:a0:3e:10:00:01");
  const std::string log = log_.str();
  for (const char* line : {" r> ReadPdf() from plconf\n", "NumBoards  - 3\n", "Board Mask - 0x7\n",
                           "Registry NumBoards - 3\n", "Starting main timer.\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(strayModals(), 0);
}

TEST_F(AppletMachine, DeActivateSwitchesThePairAndTheNextPollShowsIt) {
  startDriver();
  auto d = openMainDialog();
  h.click(h.find(d.get(), IDC_MAIN_SWITCH));
  EXPECT_EQ(pairState(*driver_, 0), 1);
  EXPECT_EQ(pairState(*driver_, 1), 0);
  h.step(kPollTicks - 1);
  EXPECT_EQ(cell(*d, 5, 1), "Active");  // no poll yet
  h.step(1);
  expectRow(*d, 1, {"Primary", " ", "-", "Inactive", "Auto"});
  expectRow(*d, 2, {"Backup", "1", "00:a0:3e:10:00:01", "Active", " "});
  EXPECT_EQ(d->statusLine()->itemText(0), "Adapter 1: Inactive, backed up by adapter 2");
  EXPECT_EQ(d->button(IDC_MAIN_SWITCH)->text(), "Activate");

  // The backup's row: the cursor goes to the hidden column, the row is marked.
  h.selectCell(d->grid(), 3, 2);
  EXPECT_EQ(currentAdapter, 1);
  EXPECT_EQ(d->grid()->currentCell(), (zTableCellPos{7, 2}));
  EXPECT_EQ(cell(*d, 1, 2), "[  2  ]");
  EXPECT_EQ(cell(*d, 1, 1), "1");
  EXPECT_EQ(d->button(IDC_MAIN_SWITCH)->text(), "De-Activate");
  EXPECT_EQ(adapterTitle.str(), "Adapter 2 - Backup: 00:a0:3e:10:00:01");
  h.click(h.find(d.get(), IDC_MAIN_SWITCH));
  h.step(kPollTicks);
  expectRow(*d, 1, {"Primary", "1", "00:a0:3e:10:00:01", "Active", "Auto"});
  EXPECT_EQ(cell(*d, 5, 2), "Available");
}

// De-Activate on a pair whose backup's link is down (set with the commands
// `adapter-sim ctl` sends): the driver refuses the switch, and the applet,
// which does not examine the answer, shows at the next poll the pair as
// the driver keeps it, with no message.
TEST_F(AppletMachine, DeActivateTowardsABackupWhoseLinkIsDownLeavesThePair) {
  startDriver();
  for (const std::vector<std::string>& words : {std::vector<std::string>{"link", "1", "down"},
                                                std::vector<std::string>{"rls", "1", "1", "0"}})
    ASSERT_EQ(sim::runCommand(*driver_, {}, words).rfind("ok", 0), 0u);
  auto d = openMainDialog();
  expectRow(*d, 2, {"Backup", " ", "-", "Available", " "});
  driver_->clearJournal();
  win32::ScriptedMessageBoxes boxes;
  h.click(h.find(d.get(), IDC_MAIN_SWITCH));
  // The refusal is told.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "Unable to De-Activate adapter 1:\nthe driver refused it, status " +
                std::to_string(DAI_RLS_BACKUP_NOT_AVAILABLE) + ".");
  int refused = 0;
  for (const sim::JournalEntry& e : driver_->journal()) {
    if (e.in.size() < 16 || e.out.size() < 16 || (e.in[0] | e.in[1] << 8) != RLS_SWITCH.prim ||
        (e.in[2] | e.in[3] << 8) != RLS_SWITCH.type)
      continue;
    EXPECT_EQ(e.out[14] | e.out[15] << 8, DAI_RLS_BACKUP_NOT_AVAILABLE);
    ++refused;
  }
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(pairState(*driver_, 0), 0);
  EXPECT_EQ(pairState(*driver_, 1), 1);
  h.step(kPollTicks);
  expectRow(*d, 1, {"Primary", "1", "00:a0:3e:10:00:01", "Active", "Auto"});
  expectRow(*d, 2, {"Backup", " ", "-", "Available", " "});
  EXPECT_EQ(d->statusLine()->itemText(0), "Adapter 1: Active, backup is adapter 2");
  EXPECT_EQ(d->button(IDC_MAIN_SWITCH)->text(), "De-Activate");
  EXPECT_EQ(strayModals(), 0);
}

// De-Activate whose request never reaches the driver: told as such, and
// the pair stays as it was.
TEST_F(AppletMachine, DeActivateThatDoesNotReachTheDriverIsTold) {
  startDriver();
  auto d = openMainDialog();
  sim::Fault lost;
  lost.prim = RLS_SWITCH.prim;
  lost.type = RLS_SWITCH.type;
  driver_->addFault(lost);
  win32::ScriptedMessageBoxes boxes;
  h.click(h.find(d.get(), IDC_MAIN_SWITCH));
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Unable to De-Activate adapter 1:\nthe request did not reach the driver.");
  EXPECT_EQ(pairState(*driver_, 0), 0);
  EXPECT_EQ(pairState(*driver_, 1), 1);
  h.step(kPollTicks);
  expectRow(*d, 1, {"Primary", "1", "00:a0:3e:10:00:01", "Active", "Auto"});
  EXPECT_EQ(strayModals(), 0);
}

// The poll stores each board's redundant-link status as the driver reports
// it, and the row and sentence show what it means.
TEST_F(AppletMachine, ThePollShowsTheStatusTheDriverReports) {
  startDriver();
  auto d = openMainDialog();
  const struct {
    const char* name;
    int state, partner;
    Row row;
    zColor colour;
    const char* sentence;
  } cases[] = {
      {"1 down, partner above 7", 2, 9, {"Primary", " ", "-", "Down", ""}, {255, 0, 0}, "Adapter 3: Down"},
      {"2 a state word outside 0..2", 7, -1, {"Primary", "3", "-", "?", ""}, {192, 192, 192}, "Adapter 3: "},
      {"3 active again", 0, -1, {"Primary", "3", "00:a0:3e:10:00:03", "Active", ""}, {0, 255, 0},
       "Adapter 3: Active, no backup."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(driver_->setRls(2, c.state, c.partner), "");
    h.step(kPollTicks);
    EXPECT_EQ(atmDevices.phy[2].boardStatus, c.state);
    EXPECT_EQ(atmDevices.phy[2].partner, c.partner);
    expectRow(*d, 3, c.row);
    EXPECT_EQ(rowColour(*d, 3), c.colour);
    EXPECT_EQ(atmDevices.phy[2].statusSentence.str(), c.sentence);
  }
  expectRow(*d, 1, {"Primary", "1", "00:a0:3e:10:00:01", "Active", "Auto"});  // the others as they were
}

// The driver restarts under the main dialog's handle, opened with the
// window: the next poll reaches the new driver and shows its state, also
// after a poll that found no driver at all.
TEST_F(AppletMachine, ThePollShowsARestartedDriversState) {
  startDriver();
  auto d = openMainDialog();
  ASSERT_EQ(cell(*d, 5, 3), "Active");
  const struct {
    const char* name;
    bool pollWhileAway, linkDown;
    Row row;
    zColor colour;
  } cases[] = {
      {"restarted between polls, its link 3 down", false, true, {"Primary", " ", "-", "Down", ""}, {255, 0, 0}},
      {"a poll while it is away, back with every link up", true, false,
       {"Primary", "3", "00:a0:3e:10:00:03", "Active", ""}, {0, 255, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.reset();
    if (c.pollWhileAway) {
      const std::string before = cell(*d, 5, 3);
      h.step(kPollTicks);
      EXPECT_EQ(cell(*d, 5, 3), before);  // nothing answered: the rows stay
    }
    startDriver();
    if (c.linkDown) {
      ASSERT_EQ(driver_->setLink(2, false), "");
    }
    h.step(kPollTicks);
    EXPECT_EQ(answered(GET_RLS_STATUS.prim, GET_RLS_STATUS.type), 3);  // one poll, every board
    expectRow(*d, 3, c.row);
    EXPECT_EQ(rowColour(*d, 3), c.colour);
    expectRow(*d, 1, {"Primary", "1", "00:a0:3e:10:00:01", "Active", "Auto"});
  }
}

TEST_F(AppletMachine, ThePollRunsHalfAsOftenWhileInactive) {
  startDriver();
  auto d = openMainDialog();
  const int rls0 = answered(GET_RLS_STATUS.prim, GET_RLS_STATUS.type);
  EXPECT_EQ(rls0, 3);  // the start-up poll: one per present board
  d->onActivate(zActivateEvt{false});
  ASSERT_NE(d->pollTimer(), nullptr);
  EXPECT_EQ(d->pollTimer()->period(), 12000);
  // A switch made through the simulator's control shows at the next poll only.
  ASSERT_EQ(driver_->switchPair(0), "");
  h.step(kPollTicks);
  EXPECT_EQ(answered(GET_RLS_STATUS.prim, GET_RLS_STATUS.type), rls0);
  EXPECT_EQ(cell(*d, 5, 1), "Active");
  h.step(kPollTicks);
  EXPECT_EQ(cell(*d, 5, 1), "Inactive");
  EXPECT_EQ(cell(*d, 5, 2), "Active");
  d->onActivate(zActivateEvt{true});
  EXPECT_EQ(d->pollTimer()->period(), 6000);
  EXPECT_NE(log_.str().find("Stopping main timer.\nRe-Starting main timer.\n"), std::string::npos);
  // A stopped timer stays stopped.
  d->stopPollTimer();
  d->onActivate(zActivateEvt{true});
  EXPECT_EQ(d->pollTimer(), nullptr);
}

TEST_F(AppletMachine, BoardLoadFailuresLimitsAndPhysicalKinds) {
  startDriver(R"({"adapters": [
      {"board": 0, "mac": "00:a0:3e:00:00:0a"},
      {"board": 1, "mac": "00:a0:3e:00:00:0b", "max_vc": 32, "buf_mem": 65536, "chip_type": 1, "phy_type": 6}]})");
  driver_->addFault({GET_BRDS_MACADDR.prim, GET_BRDS_MACADDR.type, 1, true, 0});  // board 0's
  HANDLE dev = INVALID_HANDLE_VALUE;
  ASSERT_EQ(dai_open(0, 0, &dev), 0);
  atmDevices.adapterCount = 3;
  std::uint8_t present[MAX_ADAPTERS] = {1, 1};  // board 0's mark must go
  {
    aalInfo boards(dev, 0);
    vccInfo vcs(dev, 0);
    const BoardLoad load = loadDriverBoards(&boards, &vcs, atmDevices, present, false);
    EXPECT_EQ(load.driverBoards, 2);
  }
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));
  dai_close(0, dev);
  EXPECT_EQ(present[0], 0);
  EXPECT_EQ(atmDevices.phy[0].description.str(), "Not Installed");
  EXPECT_EQ(present[1], 1);
  const AtmPhy& b1 = atmDevices.phy[1];
  EXPECT_EQ(b1.description.str(), "00:a0:3e:00:00:0b");
  EXPECT_EQ(atmDevices.lec[1][15].macAddr.bytes[5], 0x0b);
  EXPECT_EQ(atmDevices.ip1577[1].macAddr.bytes[5], 0x0b);
  EXPECT_EQ(b1.boardInfo.max_vc, 32);
  EXPECT_EQ(b1.boardInfo.buf_mem_size, 65536);
  EXPECT_EQ(b1.boardInfo.phy_type, 6);
  EXPECT_EQ(b1.boardInfo.lineRate.cells, 80000u);
  EXPECT_EQ(b1.boardInfo.abrCapable, 0);
  EXPECT_EQ(atmDevices.sig[1].vciLimit, 1024);  // 32 VCs is not believed
  // No board 2 in the driver, yet the registry counts it.
  EXPECT_EQ(atmDevices.phy[2].description.str(), "Not Installed");
  EXPECT_NE(log_.str().find("Board Info: max_vc:       32\n"), std::string::npos);
  EXPECT_NE(log_.str().find(" Board Max VC == 32\n"), std::string::npos);
}

TEST_F(AppletMachine, WithoutTheDriverTheFileAndRegistryShowAndSetupWarns) {
  auto d = openMainDialog();
  EXPECT_EQ(deviceOpen, 0);
  ASSERT_EQ(d->grid()->model()->rows(), 3);
  EXPECT_EQ(cell(*d, 2, 2), "Backup");
  EXPECT_EQ(cell(*d, 4, 1), "Not Installed");  // counted by the registry, unknown to a driver
  EXPECT_EQ(d->driverVersion(), "");

  std::string box, caption;
  h.onNextModal([&](QWidget* w) {
    box = h.boxText(w);
    caption = h.caption(w);
    h.clickId(w, IDOK);
  });
  bool notebookShown = false;
  h.onNextModal([&](QWidget* w) {  // the Setup notebook, left with Cancel
    notebookShown = true;
    h.clickId(w, IDCANCEL);
  });
  h.click(h.find(d.get(), IDC_MAIN_SETUP));
  EXPECT_TRUE(notebookShown);
  EXPECT_EQ(box, "Atm Driver Not Loaded. \nNo dynamic configuration available!");
  EXPECT_EQ(caption, "Driver Error");
  ASSERT_NE(d->pollTimer(), nullptr);  // stopped for Setup and started again
  EXPECT_EQ(d->pollTimer()->period(), 6000);

  // Global stops the poll, runs its notebook (accepted here) and starts
  // the poll again.
  log_.str("");
  bool globalShown = false;
  h.onNextModal([&](QWidget* w) {
    globalShown = true;
    h.clickId(w, IDOK);
  });
  h.click(h.find(d.get(), IDC_MAIN_GLOBAL));
  EXPECT_TRUE(globalShown);
  EXPECT_NE(log_.str().find("Stopping main timer.\n"), std::string::npos) << log_.str();
  EXPECT_NE(log_.str().find("Starting main timer.\n"), std::string::npos);
  ASSERT_NE(d->pollTimer(), nullptr);
  EXPECT_FALSE(d->button(IDC_MAIN_STATS)->isEnabled());  // no board answered

  // De-Activate with the device closed sends nothing: no state is known to switch.
  log_.str("");
  d->onDeactivate();
  EXPECT_NE(log_.str().find("State of adapter 1 unknown: no switch."), std::string::npos);

  d->rebootNeeded = 1;
  h.onNextModal([&](QWidget* w) {
    box = h.boxText(w);
    caption = h.caption(w);
    h.clickId(w, IDOK);
  });
  h.click(h.find(d.get(), IDC_MAIN_CLOSE));
  EXPECT_EQ(box, "ATM parameters changed!\nYou will need to reboot your system.");
  EXPECT_EQ(caption, "Configuration Change");
  EXPECT_EQ(d->pollTimer(), nullptr);
  EXPECT_FALSE(d->isVisible());
}

TEST_F(AppletMachine, ConsoleModeWithoutBoardsShowsEightSampleAdapters) {
  std::filesystem::remove(std::filesystem::path(root_) / "c/WINNT/system32/drivers/etc/atm/plconf");
  consoleLogFlag = 1;
  auto d = openMainDialog();
  ASSERT_EQ(d->grid()->model()->rows(), 8);
  EXPECT_EQ(cell(*d, 4, 1), "BB:CC:DD:EE:FF:00");
  EXPECT_EQ(cell(*d, 4, 8), "56:78:9A:BC:DE:F0");
  EXPECT_EQ(cell(*d, 5, 2), "Inactive");
  EXPECT_EQ(cell(*d, 5, 3), "Down");
  EXPECT_EQ(cell(*d, 5, 6), "Down");
  EXPECT_EQ(atmDevices.clientCount[1], 7);
  EXPECT_EQ(atmDevices.clientCount[4], 2);
  EXPECT_EQ(atmDevices.clientCount[6], 16);
  EXPECT_EQ(atmDevices.phy[3].boardInfo.lineRate.cells, 59200u);
  for (int r = 1; r <= 8; ++r) {
    h.selectCell(d->grid(), 2, r);
    EXPECT_EQ(d->button(IDC_MAIN_STATS)->isEnabled(), r == 1 || r == 6 || r == 8) << "row " << r;
  }
}

}  // namespace

namespace {
// The tab texts of the open statistics notebook, empty when none is open.
std::vector<std::string> statsNotebookTabs() {
  std::vector<std::string> tabs;
  if (QWidget* w = AppletMachine::openStatistics())
    if (auto* bar = w->findChild<QTabBar*>())
      for (int i = 0; i < bar->count(); ++i) tabs.push_back(bar->tabText(i).toStdString());
  return tabs;
}
}  // namespace

TEST_F(AppletMachine, StatsOpensTheStatisticsNotebookWithEveryPage) {
  startDriver();
  auto d = openMainDialog();
  h.click(h.find(d.get(), IDC_MAIN_STATS));
  h.processEvents();
  const std::vector<std::string> tabs = statsNotebookTabs();
  EXPECT_EQ(tabs, (std::vector<std::string>{"Signalling", "AAL5", "LEC", "MPOA", "CIP"}));
  EXPECT_EQ(strayModals(), 0);
}

// Close takes the window tree down with every statistics notebook still
// open in it; each notebook and its pages must go once, and cleanly.
TEST_F(AppletMachine, CloseWithStatisticsNotebooksOpenEndsCleanly) {
  startDriver();
  for (int open : {1, 3}) {
    SCOPED_TRACE(std::to_string(open) + " notebooks");
    auto d = openMainDialog();
    for (int i = 0; i < open; ++i) h.click(h.find(d.get(), IDC_MAIN_STATS));
    h.processEvents();
    h.step(12);  // the pages' timers have ticked
    ASSERT_EQ(statsNotebookTabs().size(), 5u);
    h.click(h.find(d.get(), IDC_MAIN_CLOSE));
    h.processEvents();
    d.reset();
    h.processEvents();
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
  }
  EXPECT_EQ(strayModals(), 0);
}

// Without a driver, or with one that answers no board query, no board's
// state is known: no row may claim one, nor offer a switch that needs it.
TEST_F(AppletMachine, ABoardWhoseStateTheDriverDidNotGiveShowsAsUnknown) {
  const struct {
    const char* name;
    bool driver;
  } cases[] = {{"no driver", false}, {"a driver that answers no board query", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    static const auto fresh = std::make_unique<AtmDevices>();
    atmDevices = *fresh;
    if (c.driver) {
      startDriver();
      driver_->addFault({.prim = 0x81, .type = -1, .count = 1000, .failCall = true});
    }
    auto d = openMainDialog();
    h.step(kPollTicks);
    ASSERT_EQ(d->grid()->model()->rows(), 3);
    for (int r = 1; r <= 3; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      EXPECT_EQ(cell(*d, 5, r), "?");
      EXPECT_EQ(rowColour(*d, r), (zColor{192, 192, 192}));
    }
    EXPECT_EQ(d->statusLine()->itemText(0), "Adapter 1: State unknown.");
    EXPECT_FALSE(d->button(IDC_MAIN_SWITCH)->isVisible());
    EXPECT_EQ(log_.str().find("Bad Board status"), std::string::npos);
    d.reset();
    server_.reset();
  }
}
