// What an OK or a Cancel of Setup leaves in the files when they do not hold
// what this applet last read or wrote: another writer's side-file entries,
// side files the reader could not take whole, a value set back after a
// refusal, a save that failed, and no configuration file at all. Each is
// driven through the main dialog's own Setup button on the demo machine.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "applet/tests/shell/setup_fixture.h"

using namespace setup_e2e;

namespace {
namespace fs = std::filesystem;

class SaveFaults : public SetupEndToEnd {
 protected:
  void SetUp() override {
    SetupEndToEnd::SetUp();
    advancedSettingsFlag = 1;
    msg_ = std::make_unique<win32::ScriptedMessageBoxes>();
  }
  void TearDown() override {
    msg_.reset();
    SetupEndToEnd::TearDown();
  }
  void put(const std::string& name, const std::string& text) {
    std::ofstream(atm_ / name, std::ios::binary) << text;
  }
  // The boxes shown since `from`, one text after another.
  std::string boxesSince(std::size_t from) const {
    std::string texts;
    for (std::size_t i = from; i < msg_->shown().size(); ++i) texts += msg_->shown()[i].text + "\n--\n";
    return texts;
  }
  std::unique_ptr<win32::ScriptedMessageBoxes> msg_;
};

// A second writer adds VC 170 to the first client's file after this applet
// read it: neither a Cancel, nor an OK of something else, nor an OK that
// adds or deletes another PVC of that client loses it.
TEST_F(SaveFaults, AnotherWritersPvcSurvivesEverySaveOfThisApplet) {
  auto d = openMainDialog();
  put("pvcconf0.0", files().at("pvcconf0.0") + record(170));
  const std::string withOther = files().at("pvcconf0.0");
  const std::string lesconf = files().at("lesconf0.0");

  setup(*d, 1, [](DConfigDlg&) {}, false);
  EXPECT_EQ(files().at("pvcconf0.0"), withOther) << "a Cancel without a change";
  setup(*d, 1, [&](DConfigDlg& nb) { typeInto(nb, DConfigDlg::LEC, IDC_LECPG_ELAN_NAME, "research"); });
  EXPECT_EQ(files().at("pvcconf0.0"), withOther) << "an OK of the ELAN name";
  EXPECT_EQ(files().at("lesconf0.0"), lesconf);

  setup(*d, 1, [&](DConfigDlg& nb) { addPvc(nb, "00a03e300002", "121"); });
  EXPECT_EQ(vcsOf(files().at("pvcconf0.0")), (std::vector<int>{120, 170, 121}));
  setup(*d, 1, [&](DConfigDlg& nb) {
    deleteFirstPvc(nb, DConfigDlg::LEC, IDC_LECPG_PVC_GRID, IDC_LECPG_DELETE, IDOK);
  }, false);
  EXPECT_EQ(vcsOf(files().at("pvcconf0.0")), (std::vector<int>{170, 121}));
  EXPECT_EQ(strayModals(), 0);
}

// Side files the reader cannot take whole: a record header in the wrong
// case, a record without its closing line, a client table with a comment.
// Each is told once at start-up and kept byte for byte by every later save,
// which tells that it did not save its change there.
TEST_F(SaveFaults, ASideFileNotReadWholeIsToldOnceAndNeverRewritten) {
  const std::string demo = files().at("pvcconf0.0");
  std::string unclosed = demo;
  unclosed.erase(unclosed.find("]\r\n"), 3);
  const struct {
    const char* name;
    const char* file;
    std::string text;
    std::function<void(SetupEndToEnd&, DConfigDlg&)> change;
  } cases[] = {
      {"1 [pvc in lower case", "pvcconf0.0", "[pvc" + demo.substr(4),
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.addPvc(nb, "00a03e300002", "121"); }},
      {"2 a record without its ]", "pvcconf0.0", unclosed + record(170),
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.addPvc(nb, "00a03e300002", "121"); }},
      {"3 a client table with a comment", "lesconf0.0", "# the lab's clients\r\n" + files().at("lesconf0.0"),
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.addClient(nb, "00a03e40000200"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.file, c.text);
    std::size_t from = msg_->shown().size();
    auto d = openMainDialog();
    const std::string atStart = boxesSince(from);
    EXPECT_NE(atStart.find(c.file), std::string::npos) << atStart;
    EXPECT_EQ(msg_->shown().size(), from + 1) << atStart;

    from = msg_->shown().size();
    setup(*d, 1, [](DConfigDlg&) {}, false);
    setup(*d, 1, [&](DConfigDlg& nb) { typeInto(nb, DConfigDlg::LEC, IDC_LECPG_ELAN_NAME, "research"); });
    EXPECT_EQ(files().at(c.file), c.text);
    EXPECT_EQ(msg_->shown().size(), from) << boxesSince(from);
    setup(*d, 1, [&](DConfigDlg& nb) { c.change(*this, nb); });
    EXPECT_EQ(files().at(c.file), c.text);
    const std::string told = boxesSince(from);
    EXPECT_NE(told.find(std::string("Unable to save C:\\WINNT\\system32\\drivers\\etc\\atm\\") + c.file),
              std::string::npos)
        << told;
    EXPECT_EQ(keysOf(files().at("plconf")).count(c.file[0] == 'p' ? "/Adapter0/LEC0/PvcConfFile"
                                                                   : "/Adapter0/LES0/ElanTbl"),
              1u);
    d.reset();
    freshDemo();
  }
}

// Found by the sweep: the file damaged while the applet runs, then its
// only PVC deleted and Setup cancelled. The file is kept, and so is its
// name in plconf, so the next start reads it and says so.
TEST_F(SaveFaults, AListEmptiedBesideADamagedFileKeepsTheFilesName) {
  auto d = openMainDialog();
  std::string text = files().at("pvcconf0.0");
  text.replace(0, 4, "[pvc");
  put("pvcconf0.0", text);
  std::size_t from = msg_->shown().size();
  setup(*d, 1, [&](DConfigDlg& nb) {
    deleteFirstPvc(nb, DConfigDlg::LEC, IDC_LECPG_PVC_GRID, IDC_LECPG_DELETE, IDOK);
  }, false);
  EXPECT_EQ(files().at("pvcconf0.0"), text);
  EXPECT_NE(boxesSince(from).find("Unable to save C:\\WINNT\\system32\\drivers\\etc\\atm\\pvcconf0.0"),
            std::string::npos)
      << boxesSince(from);
  EXPECT_EQ(keysOf(files().at("plconf")).at("/Adapter0/LEC0/PvcConfFile"), "pvcconf0.0");
  d.reset();
  freshModel();
  from = msg_->shown().size();
  d = openMainDialog();
  EXPECT_NE(boxesSince(from).find("pvcconf0.0"), std::string::npos);
}

// The driver refuses VPI 5 (saved, as the user asked); the user sets VPI 4
// back, which the driver runs: plconf must say 4 again. And a save the disk
// could not hold is made by the next OK, even one that changes nothing.
TEST_F(SaveFaults, TheNextOkSavesWhatTheFilesDoNotHoldYet) {
  auto d = openMainDialog();
  driver_->addFault({SET_VPI.prim, SET_VPI.type, 1, false, 201});
  setup(*d, 3, [&](DConfigDlg& nb) { typeInto(nb, DConfigDlg::Physical, IDC_PHY_VPI, "5"); });
  ASSERT_EQ(keysOf(files().at("plconf")).at("/Adapter2/VPI"), "5");
  setup(*d, 3, [&](DConfigDlg& nb) { typeInto(nb, DConfigDlg::Physical, IDC_PHY_VPI, "0"); });
  EXPECT_EQ(keysOf(files().at("plconf")).at("/Adapter2/VPI"), "0") << "set back to what the driver runs";

  {
    machine_test::FullDiskFiles full(machine_test::FullDiskFiles::atStart);
    setup(*d, 1, [&](DConfigDlg& nb) {
      typeInto(nb, DConfigDlg::LEC, IDC_LECPG_ELAN_NAME, "research");
      addPvc(nb, "00a03e300002", "121");
    });
  }
  ASSERT_NE(keysOf(files().at("plconf")).at("/Adapter0/LEC0/ElanName"), "research");
  setup(*d, 1, [](DConfigDlg&) {});
  EXPECT_EQ(keysOf(files().at("plconf")).at("/Adapter0/LEC0/ElanName"), "research");
  EXPECT_EQ(vcsOf(files().at("pvcconf0.0")), (std::vector<int>{120, 121}));
  const auto saved = files();
  setup(*d, 1, [](DConfigDlg&) {});
  EXPECT_EQ(files(), saved) << "once saved, an OK without a change writes nothing";
}

// Without plconf the OK still reaches the driver, and the save box says
// the settings were not saved.
TEST_F(SaveFaults, AnOkWithoutAConfigurationFileIsToldSo) {
  fs::remove(atm_ / "plconf");
  auto d = openMainDialog();
  const std::size_t from = msg_->shown().size();
  setup(*d, 3, [&](DConfigDlg& nb) { typeInto(nb, DConfigDlg::Physical, IDC_PHY_VPI, "5"); });
  driver_->withModel([](sim::Model& m) {
    EXPECT_EQ(m.adapters[2].vpi, 5u);
    return 0;
  });
  const std::string told = boxesSince(from);
  EXPECT_NE(told.find("Unable to save C:\\WINNT\\system32\\drivers\\etc\\atm\\plconf:\nthere is no configuration file"),
            std::string::npos)
      << told;
  EXPECT_FALSE(fs::exists(atm_ / "plconf"));
}
}  // namespace
