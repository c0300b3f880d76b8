// The Setup notebook and its Physical page on the offscreen platform: the
// page set and the notebook's own device handle (simulated driver
// in-process, or none), what OK, Cancel and Apply leave in xferBuffers, and
// the Physical page's load and store mappings, VPI guard, role and MAC
// restrictions.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <filesystem>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "applet/model/atm_devices.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/config_dlg.h"
#include "applet/setup/setup_testing.h"
#include "applet/setup/physical_pg.h"
#include "applet/setup/setup_ids.h"
#include "applet/setup/signal_pg.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "platform/kit/app.h"
#include "platform/kit/harness.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/scenario.h"

namespace {
namespace fs = std::filesystem;
using kit::test::Harness;

class SetupTest : public SetupPageTest {
 protected:
  SetupTest() : SetupPageTest("pelora_setup_", "a message box nobody expected") {}

  void SetUp() override {
    SetupPageTest::SetUp();
    adapter(0, 1);
    advancedSettingsFlag = 0;
    adapterTitle = "Adapter 1 - 00:a0:3e:00:00:01";
  }
  // The adapter as the main dialog hands it over: model and working copy agree.
  void adapter(int a, int boardType) {
    currentAdapter = a;
    atmDevices.phy[a].boardType = boardType;
    xferBuffers.phy.boardType = boardType;
  }
};

TEST_F(SetupTest, NotebookHoldsItsOwnHandleWhileItLivesAndOpensSilentlyWithoutTheDriver) {
  for (bool driver : {true, false}) {
    SCOPED_TRACE(driver ? "driver loaded" : "no driver");
    if (driver) plugDriver();
    else win32::registerDevice("kr7140", {});
    {
      DConfigDlg nb(nullptr);
      EXPECT_EQ(setupDeviceOpen, driver ? 1 : 0);
      EXPECT_EQ(Harness::caption(nb.widget()), "Setup Adapter 1 - 00:a0:3e:00:00:01");
      EXPECT_EQ(nb.accepted, 0);
      ASSERT_NE(nb.physicalPage(), nullptr);
      EXPECT_EQ(nb.tabBar()->tabText(0), "Physical");
      EXPECT_EQ(kit::cursor(), kit::Cursor::Arrow);
    }
    EXPECT_EQ(setupDeviceOpen, 0);
  }
}

std::vector<std::string> tabs(DConfigDlg& nb) {
  std::vector<std::string> out;
  for (int i = 0; i < nb.tabBar()->count(); ++i) out.push_back(nb.tabBar()->tabText(i).toStdString());
  return out;
}

TEST_F(SetupTest, TheWorkingCopysRoleChoosesThePages) {
  for (int advanced : {0, 1}) {
    SCOPED_TRACE(advanced);
    advancedSettingsFlag = advanced;
    adapter(3, 0);
    {
      DConfigDlg backup(nullptr);
      EXPECT_EQ(tabs(backup), std::vector<std::string>{"Physical"});
      for (auto s : {DConfigDlg::Signalling, DConfigDlg::LEC, DConfigDlg::LES, DConfigDlg::LECS, DConfigDlg::CIP})
        EXPECT_EQ(backup.page(s), nullptr);
    }
    adapter(3, 1);
    DConfigDlg primary(nullptr);
    // The LAN server pages come only with the advanced settings.
    const std::vector<std::string> want =
        advanced ? std::vector<std::string>{"Physical", "Signalling", "LEC...", "LES...", "LECS", "CIP"}
                 : std::vector<std::string>{"Physical", "Signalling", "LEC...", "CIP"};
    EXPECT_EQ(tabs(primary), want);
    for (auto s : {DConfigDlg::Signalling, DConfigDlg::LEC, DConfigDlg::CIP}) EXPECT_NE(primary.page(s), nullptr);
    for (auto s : {DConfigDlg::LES, DConfigDlg::LECS}) EXPECT_EQ(primary.page(s) != nullptr, advanced == 1);
    ASSERT_NE(primary.signalPage(), nullptr);
  }
}

TEST_F(SetupTest, ARoleChangedOnThePageChangesNeitherThePagesNorWhatOkStores) {
  adapter(2, 1);
  xferBuffers.sig.enabled = 1;
  DConfigDlg nb(nullptr);
  const std::vector<std::string> primaryTabs = tabs(nb);
  h.onNextModal([&](QWidget*) {
    userSelects(nb.physicalPage(), IDC_PHY_BOARD_TYPE, 0);  // now Backup
    EXPECT_EQ(tabs(nb), primaryTabs);
    h.click(Harness::find(nb.signalPage(), IDC_SIG_ENABLED));
    nb.pressButton(zNotebookDialog::OkId);
  });
  EXPECT_EQ(nb.modal(), 1);
  EXPECT_EQ(xferBuffers.phy.boardType, 0);
  EXPECT_EQ(xferBuffers.sig.enabled, 0);  // stored: the model still says Primary

  // A Backup adapter made Primary gets no Signalling page, and OK stores none.
  adapter(2, 0);
  xferBuffers.sig.enabled = 1;
  DConfigDlg backup(nullptr);
  h.onNextModal([&](QWidget*) {
    userSelects(backup.physicalPage(), IDC_PHY_BOARD_TYPE, 1);
    EXPECT_EQ(tabs(backup).size(), 1u);
    backup.pressButton(zNotebookDialog::OkId);
  });
  EXPECT_EQ(backup.modal(), 1);
  EXPECT_EQ(xferBuffers.phy.boardType, 1);
  EXPECT_EQ(xferBuffers.sig.enabled, 1);
}

TEST_F(SetupTest, ApplyAndCancelStoreNothingOkStoresThePage) {
  plugDriver();
  xferBuffers.phy.vpi = 4;
  DConfigDlg nb(nullptr);
  auto* vpi = item<QLineEdit>(nb.physicalPage(), IDC_PHY_VPI);
  h.onNextModal([&](QWidget*) {
    // Apply does nothing here, and looks so.
    EXPECT_TRUE(Harness::find(&nb, zNotebookDialog::OkId)->isEnabled());
    EXPECT_FALSE(Harness::find(&nb, zNotebookDialog::ApplyId)->isEnabled());
    vpi->selectAll();
    h.type(vpi, "77");
    nb.pressButton(zNotebookDialog::ApplyId);
    EXPECT_TRUE(kit::isModal(nb.widget()));
    EXPECT_EQ(xferBuffers.phy.vpi, 4);
    nb.pressButton(zNotebookDialog::CancelId);
  });
  EXPECT_EQ(nb.modal(), 0);
  EXPECT_EQ(nb.accepted, 0);
  EXPECT_EQ(xferBuffers.phy.vpi, 4);

  h.onNextModal([&](QWidget*) { nb.pressButton(zNotebookDialog::OkId); });
  EXPECT_EQ(nb.modal(), 1);
  EXPECT_EQ(nb.accepted, 1);
  EXPECT_EQ(xferBuffers.phy.vpi, 77);
}

// Adapter index, stored backup adapter, the list shown, the entry shown,
// the entry the user picks, the backup adapter stored.
struct BackupCase {
  int adapter, stored;
  std::vector<std::string> list;
  int shown, picked, storedBack;
};
const std::vector<std::string> kAll = {"None", "2", "3", "4", "5", "6", "7", "8"};
const std::vector<std::string> kWithout3 = {"None", "2", "4", "5", "6", "7", "8"};

TEST_F(SetupTest, BackupListLeavesOutTheAdapterItselfAndMapsBothWays) {
  const BackupCase cases[] = {
      {2, 1, kWithout3, 1, 2, 3},   // "2" shown; "4" picked is adapter index 3
      {2, 5, kWithout3, 4, 4, 5},   // past the removed entry, unchanged
      {2, -1, kWithout3, 0, 0, -1},
      {2, 3, kWithout3, 2, 1, 1},
      {0, 3, kAll, 3, 7, 7},        // adapter 1: index is the adapter index
      {0, -1, kAll, 0, 1, 1},
  };
  for (const BackupCase& c : cases) {
    SCOPED_TRACE("adapter " + std::to_string(c.adapter) + " backup " + std::to_string(c.stored));
    adapter(c.adapter, 1);
    xferBuffers.phy.backupAdapter = c.stored;
    DConfigDlg nb(nullptr);
    auto* page = nb.physicalPage();
    EXPECT_EQ(entries(page, IDC_PHY_BACKUP), c.list);
    EXPECT_EQ(item<QComboBox>(page, IDC_PHY_BACKUP)->currentIndex(), c.shown);
    userSelects(page, IDC_PHY_BACKUP, c.picked);
    page->store();
    EXPECT_EQ(xferBuffers.phy.backupAdapter, c.storedBack);
  }
}

// A level the list does not hold shows as "AutoDetect"; the page stores a
// level only when the user picks one, so an untouched page keeps it.
TEST_F(SetupTest, InterruptLevelsOutsideTheListShowAsAutoDetectAndStayUntilPicked) {
  const std::pair<int, const char*> cases[] = {{-1, "AutoDetect"}, {3, "3"},   {5, "5"},  {7, "AutoDetect"},
                                               {9, "9"},           {15, "15"}, {16, "AutoDetect"}, {0, "AutoDetect"}};
  for (auto [level, shown] : cases) {
    SCOPED_TRACE(level);
    xferBuffers.phy.interruptNumber = level;
    DConfigDlg nb(nullptr);
    auto* list = item<QComboBox>(nb.physicalPage(), IDC_PHY_INTERRUPT);
    EXPECT_EQ(list->currentText().toStdString(), shown);
    nb.physicalPage()->store();
    EXPECT_EQ(xferBuffers.phy.interruptNumber, level);
    userSelects(nb.physicalPage(), IDC_PHY_INTERRUPT, level == 3 ? 0 : 1);
    nb.physicalPage()->store();
    EXPECT_EQ(xferBuffers.phy.interruptNumber, level == 3 ? -1 : 3);
  }
}

TEST_F(SetupTest, FramingBoxesActAsAPairAndMacTextsRoundTrip) {
  xferBuffers.phy.framing = 1;
  const std::uint8_t cur[6] = {0x00, 0xa0, 0x3e, 0x00, 0x00, 0x01};
  std::copy(cur, cur + 6, xferBuffers.phy.currentMac.bytes);
  DConfigDlg nb(nullptr);
  auto* page = nb.physicalPage();
  auto* sonet = item<QCheckBox>(page, IDC_PHY_SONET);
  auto* sdh = item<QCheckBox>(page, IDC_PHY_SDH);
  EXPECT_TRUE(sdh->isChecked());
  EXPECT_FALSE(sonet->isChecked());
  h.click(sdh);  // the checked one stays checked
  EXPECT_TRUE(sdh->isChecked());
  EXPECT_FALSE(sonet->isChecked());
  h.click(sonet);
  EXPECT_TRUE(sonet->isChecked());
  EXPECT_FALSE(sdh->isChecked());

  auto* current = item<QLineEdit>(page, IDC_PHY_CURRENT_MAC);
  EXPECT_EQ(current->text().toStdString(), "00:a0:3e:00:00:01");
  EXPECT_TRUE(current->isReadOnly());
  auto* next = item<QLineEdit>(page, IDC_PHY_NEW_MAC);
  EXPECT_EQ(next->text().toStdString(), "00:00:00:00:00:00");
  next->selectAll();
  h.type(next, "02:0a:AB:bc:cd:de");
  page->store();
  EXPECT_EQ(xferBuffers.phy.framing, 0);
  const std::uint8_t want[6] = {0x02, 0x0a, 0xab, 0xbc, 0xcd, 0xde};
  EXPECT_TRUE(std::equal(want, want + 6, xferBuffers.phy.newMac.bytes)) << next->text().toStdString();
}

TEST_F(SetupTest, VpiAbove255NeverStaysAndEveryFifthRejectionIsAnnounced) {
  xferBuffers.phy.vpi = 7;
  DConfigDlg nb(nullptr);
  auto* vpi = item<QLineEdit>(nb.physicalPage(), IDC_PHY_VPI);
  EXPECT_EQ(setupVpi, 7u);
  vpiRejectCount = 3;  // as the applet starts
  vpi->selectAll();
  h.type(vpi, "300");  // the first rejection since start: silent
  EXPECT_EQ(vpi->text().toStdString(), "30");
  EXPECT_EQ(setupVpi, 30u);
  std::string boxText, boxCaption;
  h.onNextModal([&](QWidget* box) {
    boxText = Harness::boxText(box);
    boxCaption = Harness::caption(box);
    h.clickId(box, IDOK);
  });
  h.type(vpi, "0");  // the second: announced
  EXPECT_EQ(boxText, "VPI must be in the range 0..255");
  EXPECT_EQ(boxCaption, "Notice");
  EXPECT_EQ(vpi->text().toStdString(), "30");
  for (int i = 3; i <= 6; ++i) h.type(vpi, "0");  // silent (TearDown counts stray boxes)
  h.answerBox(IDOK);
  h.type(vpi, "0");  // the seventh
  EXPECT_EQ(h.pendingScripts(), 0);
  EXPECT_EQ(vpiRejectCount, 10);
  nb.physicalPage()->store();
  EXPECT_EQ(xferBuffers.phy.vpi, 30);
}

// The range is 0..255 with both ends taken: typed key by key, the VPI
// keeps the longest prefix in range, and OK stores what the field shows.
TEST_F(SetupTest, TheVpiRangeTakesBothEnds) {
  const struct {
    const char* typed;
    const char* shown;
    std::uint32_t stored;
  } cases[] = {{"0", "0", 0}, {"255", "255", 255}, {"256", "25", 25}, {"199", "199", 199}, {"260", "26", 26}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    xferBuffers.phy.vpi = 7;
    vpiRejectCount = 0;  // no notice on the first rejection
    DConfigDlg nb(nullptr);
    auto* vpi = item<QLineEdit>(nb.physicalPage(), IDC_PHY_VPI);
    vpi->selectAll();
    h.type(vpi, c.typed);
    EXPECT_EQ(vpi->text().toStdString(), c.shown);
    EXPECT_EQ(setupVpi, c.stored);
    h.onNextModal([&](QWidget*) { nb.pressButton(zNotebookDialog::OkId); });
    EXPECT_EQ(nb.modal(), 1);
    EXPECT_EQ(xferBuffers.phy.vpi, static_cast<std::int32_t>(c.stored));
  }
}

// Every item of the page but the static texts whose state follows no rule.
constexpr int kAllItems[] = {IDC_PHY_FRAMING_GROUP, IDC_PHY_SONET, IDC_PHY_SDH, IDC_PHY_ATM_GROUP, IDC_PHY_VPI_LABEL,
                             IDC_PHY_VPI, IDC_PHY_REDUNDANCY_GROUP, IDC_PHY_BOARD_TYPE_LABEL, IDC_PHY_BOARD_TYPE,
                             IDC_PHY_BACKUP_LABEL, IDC_PHY_BACKUP, IDC_PHY_SWITCH_BACK, IDC_PHY_MAC_GROUP,
                             IDC_PHY_CURRENT_LABEL, IDC_PHY_CURRENT_MAC, IDC_PHY_NEW_LABEL, IDC_PHY_NEW_MAC,
                             IDC_PHY_FACTORY_MAC, IDC_PHY_INTERRUPT_LABEL, IDC_PHY_INTERRUPT};
// What a Backup adapter keeps usable.
constexpr int kBackupEnabled[] = {IDC_PHY_FRAMING_GROUP,    IDC_PHY_SONET,            IDC_PHY_SDH,
                                  IDC_PHY_REDUNDANCY_GROUP, IDC_PHY_BOARD_TYPE_LABEL, IDC_PHY_BOARD_TYPE,
                                  IDC_PHY_INTERRUPT_LABEL,  IDC_PHY_INTERRUPT};

std::vector<int> enabledItems(zWindow* page) {
  std::vector<int> out;
  for (int id : kAllItems)
    if (Harness::find(page, id)->isEnabled()) out.push_back(id);
  return out;
}

TEST_F(SetupTest, BackupRoleGreysAllButFramingBoardTypeAndInterrupt) {
  const std::vector<int> backup(std::begin(kBackupEnabled), std::end(kBackupEnabled));
  {  // loaded as Backup
    adapter(2, 0);
    xferBuffers.phy.autoSwitchBack = 1;
    DConfigDlg nb(nullptr);
    EXPECT_EQ(enabledItems(nb.physicalPage()), backup);
    EXPECT_FALSE(item<QCheckBox>(nb.physicalPage(), IDC_PHY_SWITCH_BACK)->isChecked());
  }
  // chosen on a Primary adapter other than adapter 1, then taken back
  adapter(2, 1);
  xferBuffers.phy.backupAdapter = 3;
  xferBuffers.phy.vpi = 9;
  DConfigDlg nb(nullptr);
  auto* page = nb.physicalPage();
  EXPECT_EQ(enabledItems(page).size(), std::size(kAllItems));
  userSelects(page, IDC_PHY_BOARD_TYPE, 0);
  EXPECT_EQ(enabledItems(page), backup);
  page->store();
  EXPECT_EQ(xferBuffers.phy.boardType, 0);
  EXPECT_EQ(xferBuffers.phy.backupAdapter, 3);  // as the greyed list holds it
  EXPECT_EQ(xferBuffers.phy.vpi, 9);
  userSelects(page, IDC_PHY_BOARD_TYPE, 1);
  EXPECT_EQ(enabledItems(page).size(), std::size(kAllItems));
}

TEST_F(SetupTest, AdapterOneCannotBecomeBackup) {
  adapter(0, 1);
  DConfigDlg nb(nullptr);
  auto* page = nb.physicalPage();
  std::string text, caption;
  h.onNextModal([&](QWidget* box) {
    text = Harness::boxText(box);
    caption = Harness::caption(box);
    h.clickId(box, IDOK);
  });
  userSelects(page, IDC_PHY_BOARD_TYPE, 0);
  EXPECT_EQ(text, "Not Allowed!\nAdapter 1 may NOT be a Backup.");
  EXPECT_EQ(caption, "Restriction");
  EXPECT_EQ(item<QComboBox>(page, IDC_PHY_BOARD_TYPE)->currentIndex(), 1);
  EXPECT_EQ(enabledItems(page).size(), std::size(kAllItems));
  page->store();
  EXPECT_EQ(xferBuffers.phy.boardType, 1);
}

TEST_F(SetupTest, FactoryMacChoice) {
  {  // chip 0 always uses the factory address: the box shows it checked
     // and cannot be changed, so the stored flag stays as it was
    xferBuffers.phy.boardInfo.chip_type = 0;
    xferBuffers.phy.useFactoryMac = 0;
    DConfigDlg nb(nullptr);
    auto* page = nb.physicalPage();
    auto* factory = item<QCheckBox>(page, IDC_PHY_FACTORY_MAC);
    EXPECT_TRUE(factory->isChecked());
    EXPECT_FALSE(factory->isEnabled());
    for (int id : {IDC_PHY_CURRENT_LABEL, IDC_PHY_CURRENT_MAC, IDC_PHY_NEW_LABEL, IDC_PHY_NEW_MAC})
      EXPECT_FALSE(enabled(page, id)) << id;
    page->store();
    EXPECT_EQ(xferBuffers.phy.useFactoryMac, 0);
  }
  // another chip: the box decides whether a new address can be typed
  xferBuffers.phy.boardInfo.chip_type = 2;
  xferBuffers.phy.useFactoryMac = 1;
  DConfigDlg nb(nullptr);
  auto* page = nb.physicalPage();
  auto* factory = item<QCheckBox>(page, IDC_PHY_FACTORY_MAC);
  EXPECT_TRUE(factory->isEnabled());
  EXPECT_TRUE(enabled(page, IDC_PHY_CURRENT_MAC));
  EXPECT_FALSE(enabled(page, IDC_PHY_NEW_MAC));
  h.click(factory);
  EXPECT_TRUE(enabled(page, IDC_PHY_NEW_MAC));
  EXPECT_TRUE(enabled(page, IDC_PHY_NEW_LABEL));
  page->store();
  EXPECT_EQ(xferBuffers.phy.useFactoryMac, 0);
}

void signalling(std::int16_t enabled, std::int16_t reg, std::int16_t autoConfig) {
  SigXferBuffer& x = xferBuffers.sig;
  x.enabled = enabled;
  x.addressReg = reg;
  x.uniAutoConfig = autoConfig;
  x.uniRevIndex = 2;
  x.lowestSvcVci = 32;
  x.highestSvcVci = 1023;
  x.portDetect = 1;
  x.nonStdPrefix = 0;
  x.prefixText = "47000580ffe1000000f21a3e01";
}

constexpr int kSigItems[] = {IDC_SIG_GROUP,      IDC_SIG_ENABLED,      IDC_SIG_UNI_LABEL,   IDC_SIG_UNI,
                             IDC_SIG_SVC_LABEL,  IDC_SIG_VPI_LABEL,    IDC_SIG_VPI,         IDC_SIG_VCI_LABEL,
                             IDC_SIG_VCI_LOW,    IDC_SIG_THRU,         IDC_SIG_VCI_HIGH,    IDC_SIG_ILMI_GROUP,
                             IDC_SIG_ADDRESS_REG, IDC_SIG_PREFIX_LABEL, IDC_SIG_PREFIX,     IDC_SIG_AUTO_CONFIG,
                             IDC_SIG_PORT_DETECT, IDC_SIG_NONSTD_PREFIX};

std::vector<int> greyed(zWindow* page) {
  std::vector<int> out;
  for (int id : kSigItems)
    if (!Harness::find(page, id)->isEnabled()) out.push_back(id);
  return out;
}

TEST_F(SetupTest, SignallingEnablesFollowTheThreeBoxes) {
  struct Case {
    std::int16_t enabled, reg, autoConfig;
    std::vector<int> greyed;
  };
  const std::vector<int> off = {IDC_SIG_UNI_LABEL,   IDC_SIG_UNI,          IDC_SIG_SVC_LABEL,  IDC_SIG_VPI_LABEL,
                                IDC_SIG_VPI,         IDC_SIG_VCI_LABEL,    IDC_SIG_VCI_LOW,    IDC_SIG_THRU,
                                IDC_SIG_VCI_HIGH,    IDC_SIG_ILMI_GROUP,   IDC_SIG_ADDRESS_REG, IDC_SIG_PREFIX_LABEL,
                                IDC_SIG_PREFIX,      IDC_SIG_AUTO_CONFIG,  IDC_SIG_PORT_DETECT, IDC_SIG_NONSTD_PREFIX};
  const Case cases[] = {
      {0, 1, 1, off},
      {1, 1, 1, {IDC_SIG_UNI, IDC_SIG_PREFIX_LABEL, IDC_SIG_PREFIX}},
      {1, 1, 0, {IDC_SIG_PREFIX_LABEL, IDC_SIG_PREFIX}},
      {1, 0, 1, {IDC_SIG_AUTO_CONFIG, IDC_SIG_PORT_DETECT, IDC_SIG_NONSTD_PREFIX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enabled << c.reg << c.autoConfig);
    signalling(c.enabled, c.reg, c.autoConfig);
    DConfigDlg nb(nullptr);
    EXPECT_EQ(greyed(nb.signalPage()), c.greyed);
    nb.signalPage()->store();  // greyed boxes keep and store their marks
    EXPECT_EQ(xferBuffers.sig.enabled, c.enabled);
    EXPECT_EQ(xferBuffers.sig.addressReg, c.reg);
    EXPECT_EQ(xferBuffers.sig.uniAutoConfig, c.autoConfig);
    EXPECT_EQ(xferBuffers.sig.portDetect, 1);
  }

  // The user's clicks run the same logic: clearing registration greys
  // auto-configuration (still checked) and frees the revision list.
  signalling(1, 1, 1);
  DConfigDlg nb(nullptr);
  auto* page = nb.signalPage();
  h.click(Harness::find(page, IDC_SIG_ADDRESS_REG));
  EXPECT_EQ(greyed(page), (std::vector<int>{IDC_SIG_AUTO_CONFIG, IDC_SIG_PORT_DETECT, IDC_SIG_NONSTD_PREFIX}));
  EXPECT_TRUE(item<QCheckBox>(page, IDC_SIG_AUTO_CONFIG)->isChecked());
  h.click(Harness::find(page, IDC_SIG_ENABLED));
  EXPECT_EQ(greyed(page), off);
  h.click(Harness::find(page, IDC_SIG_ENABLED));
  h.click(Harness::find(page, IDC_SIG_ADDRESS_REG));
  EXPECT_EQ(greyed(page), (std::vector<int>{IDC_SIG_UNI, IDC_SIG_PREFIX_LABEL, IDC_SIG_PREFIX}));
}

TEST_F(SetupTest, SignallingLoadsAndStoresItsRecord) {
  signalling(1, 0, 0);
  DConfigDlg nb(nullptr);
  auto* page = nb.signalPage();
  EXPECT_EQ(item<QComboBox>(page, IDC_SIG_UNI)->currentText().toStdString(), "4.0");
  EXPECT_EQ(item<QLineEdit>(page, IDC_SIG_VCI_LOW)->text().toStdString(), "32");
  EXPECT_EQ(item<QLineEdit>(page, IDC_SIG_VCI_HIGH)->text().toStdString(), "1023");
  auto* prefix = item<QLineEdit>(page, IDC_SIG_PREFIX);
  EXPECT_EQ(prefix->text().toStdString(), "47:00:05:80:ff:e1:00:00:00:f2:1a:3e:01");
  for (int id : {IDC_SIG_VPI, IDC_SIG_VCI_LOW, IDC_SIG_VCI_HIGH}) {
    auto* e = item<QLineEdit>(page, id);
    EXPECT_TRUE(e->isReadOnly()) << id;
    std::string before = e->text().toStdString();
    h.type(e, "5");
    EXPECT_EQ(e->text().toStdString(), before) << id;
  }
  userSelects(page, IDC_SIG_UNI, 0);
  prefix->setSelection(0, 2);  // the first pair, typed over
  h.type(prefix, "39");
  h.onNextModal([&](QWidget*) { nb.pressButton(zNotebookDialog::OkId); });
  EXPECT_EQ(nb.modal(), 1);
  const SigXferBuffer& x = xferBuffers.sig;
  EXPECT_EQ(x.uniRevIndex, 0);
  EXPECT_EQ(x.lowestSvcVci, 32);
  EXPECT_EQ(x.highestSvcVci, 1023);
  EXPECT_EQ(x.prefixText.str(), "39000580ffe1000000f21a3e01");
}

TEST_F(SetupTest, SignallingVpiFollowsThePhysicalPageWhenOneOfItsControlsGetsTheFocus) {
  xferBuffers.phy.vpi = 5;
  DConfigDlg nb(nullptr);
  auto* vpi = item<QLineEdit>(nb.physicalPage(), IDC_PHY_VPI);
  auto* shown = item<QLineEdit>(nb.signalPage(), IDC_SIG_VPI);
  EXPECT_EQ(shown->text().toStdString(), "5");
  h.focus(vpi);
  vpi->selectAll();
  h.type(vpi, "12");
  EXPECT_EQ(shown->text().toStdString(), "5");  // not yet
  h.focus(Harness::find(nb.physicalPage(), IDC_PHY_SONET));
  EXPECT_EQ(shown->text().toStdString(), "12");
}

// The grids and the Signalling page never show a VPI that is neither the
// saved nor the typed one: turning to a page shows the VPI last typed, also
// when no other control of the Physical page took the focus.
TEST_F(SetupTest, APageTurnedToShowsTheVpiLastTyped) {
  xferBuffers.phy.vpi = 0;
  DConfigDlg nb(nullptr);
  auto* vpi = item<QLineEdit>(nb.physicalPage(), IDC_PHY_VPI);
  auto* shown = item<QLineEdit>(nb.signalPage(), IDC_SIG_VPI);
  h.focus(vpi);
  vpi->selectAll();
  h.type(vpi, "1");
  h.focus(Harness::find(nb.physicalPage(), IDC_PHY_SONET));
  h.focus(vpi);
  vpi->end(false);
  h.type(vpi, "2");  // 12, with no other control of the page focused since
  // The user turns to the second tab of the notebook (the Signalling page).
  QTabBar* tabs = nullptr;
  for (QTabBar* t : nb.widget()->findChildren<QTabBar*>())
    if (!nb.physicalPage()->widget()->isAncestorOf(t) && !nb.signalPage()->widget()->isAncestorOf(t) &&
        t->count() >= 2 && (!tabs || t->count() > tabs->count()))
      tabs = t;
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(1);
  EXPECT_EQ(shown->text().toStdString(), "12");
}

}  // namespace
