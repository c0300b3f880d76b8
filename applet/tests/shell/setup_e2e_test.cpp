// Setup end to end on the demo machine: the main dialog's own Setup button
// opens the real notebook over the simulated driver (in process, on the
// device socket); the test changes one thing on a page as a user would and
// presses OK or Cancel, then checks the configuration requests the driver
// received and what plconf and its side files hold afterwards.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "applet/base/addr_text.h"
#include "applet/config/driver_pdf_edit.h"
#include "platform/kit/table.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/machine.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/reg/regfile.h"
#include "dai/dai_api.h"
#include "applet/resources/pelora_ids.h"
#include "applet/setup/cip_ids.h"
#include "applet/setup/config_dlg.h"
#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/setup/dialogs/pvc_edit_records.h"
#include "applet/setup/elan_client_dlgs.h"
#include "applet/setup/lan_servers_ids.h"
#include "applet/setup/lec_pg_ids.h"
#include "applet/setup/setup_ids.h"
#include "applet/stats/global/global_dlg.h"
#include "applet/stats/global/global_pages.h"
#include "applet/stats/global_ids.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "applet/tests/machine_testing.h"
#include "applet/tests/shell/applet_fixture.h"
#include "sim/faults_testing.h"

#include "applet/tests/shell/setup_fixture.h"

using namespace setup_e2e;

namespace {
namespace fs = std::filesystem;
using kit::test::Harness;

// The keys whose values differ, with "before -> after"; the time of writing
// and the driver's revision text are left out.
std::map<std::string, std::string> changedKeys(const std::string& before, const std::string& after) {
  const Keys a = keysOf(before), b = keysOf(after);
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : b)
    if (k.rfind("/Pelora0/", 0) != 0 && (!a.count(k) || a.at(k) != v))
      out[k] = (a.count(k) ? a.at(k) : "(none)") + " -> " + v;
  for (const auto& [k, v] : a)
    if (!b.count(k)) out[k] = v + " -> (none)";
  return out;
}

struct Case {
  const char* name;
  int row;  // grid row: 1 adapter 1 (LAN emulation), 3 adapter 3 (classical IP)
  std::function<void(SetupEndToEnd&, DConfigDlg&)> change;
  std::vector<std::string> requests;
  std::map<std::string, std::string> keys;  // plconf keys changed
};

TEST_F(SetupEndToEnd, EachPageChangeSendsExactlyItsRequestsAndWritesExactlyItsKeys) {
  advancedSettingsFlag = 1;  // the LES and LECS pages too
  const Case cases[] = {
      {"1 VPI alone", 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.typeInto(nb, DConfigDlg::Physical, IDC_PHY_VPI, "5"); },
       {"SET_VPI(2,0)"},
       {{"/Adapter2/VPI", "0 -> 5"}}},
      {"2 classical IP on PVCs only", 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.click(nb, DConfigDlg::CIP, IDC_I1577_PVC_ONLY); },
       {"IPATM_INIT(2,0)", "IPATM_PVCADD(2,0)"},
       {{"/Adapter2/IP15770/Config", "0 -> 1"}}},
      {"3 subnet mask", 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.typeInto(nb, DConfigDlg::CIP, IDC_I1577_MASK, "255.255.255.0"); },
       {"IPATM_INIT(2,0)", "IPATM_PVCADD(2,0)"},
       {{"/Adapter2/IP15770/ServerIPMask0", "255.255.0.0 -> 255.255.255.0"}}},
      {"4 ILMI address registration off", 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.click(nb, DConfigDlg::Signalling, IDC_SIG_ADDRESS_REG); },
       {"DaiSigPortCfg(0,0)", "LEC_DISABLE(0,0)", "LEC_DISABLE(0,1)", "LEC_INIT(0,0)", "BRDG_PVCADD(0,0)",
        "LEC_INIT(0,1)"},
       {{"/Adapter0/Signalling0/AddressRegistration", "1 -> 0"},
        {"/Adapter0/Signalling0/IlmiSection0/ILMIEnableAddressReg", "1 -> 0"}}},
      {"5 second client's ELAN name", 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) {
         tab(nb, DConfigDlg::LEC, IDC_LECPG_TABS, 1);
         t.typeInto(nb, DConfigDlg::LEC, IDC_LECPG_ELAN_NAME, "marketing");
       },
       {"LEC_INIT(0,1)"},
       {{"/Adapter0/LEC1/ElanName", "sales -> marketing"}}},
      {"6 strict MTU on the LES", 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.click(nb, DConfigDlg::LES, IDC_LES_STRICT_MTU); },
       {"LES_DISABLE(0,0)", "LES_ENABLE(0,0)"},
       {{"/Adapter0/LES0/MfsStrict", "0 -> 1"}}},
      {"7 LECS Token Ring MTU", 1,
       [](SetupEndToEnd&, DConfigDlg& nb) { select(nb, DConfigDlg::LECS, IDC_LECS_TR_MTU, 3); },
       {"LECS_DISABLE(0,0)", "LECS_ENABLE(0,0)", "LECS_GO(0,0)", "LECS_SET_ADDR(0,0)", "LECS_SET_ADDR(0,0)"},
       {{"/Adapter0/LECS0/TRMfs", "2 -> 4"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = openMainDialog();
    const auto before = files();
    requests();
    setup(*d, c.row, [&](DConfigDlg& nb) { c.change(*this, nb); });
    EXPECT_EQ(requests(), c.requests);
    const auto after = files();
    EXPECT_EQ(changedKeys(before.at("plconf"), after.at("plconf")), c.keys);
    for (const auto& [name, text] : before) {
      if (name == "plconf") continue;
      EXPECT_EQ(after.count(name) ? after.at(name) : "(deleted)", text) << name;
    }
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(strayModals(), 0);
    d.reset();
    freshDemo();
  }
}
}  // namespace

namespace {
TEST_F(SetupEndToEnd, OkWithoutAChangeSendsNothingAndLeavesTheFilesByteForByte) {
  advancedSettingsFlag = 1;
  auto d = openMainDialog();
  const auto before = files();
  requests();
  // Every adapter, every page, every client and server tab looked at.
  for (int row : {1, 2, 3}) {
    SCOPED_TRACE(row);
    setup(*d, row, [&](DConfigDlg& nb) {
      if (nb.page(DConfigDlg::LEC)) {
        for (int t : {1, 0}) tab(nb, DConfigDlg::LEC, IDC_LECPG_TABS, t);
        for (int t : {1, 15, 0}) tab(nb, DConfigDlg::LES, IDC_LES_TABS, t);
      }
    });
    EXPECT_EQ(requests(), std::vector<std::string>{});
  }
  EXPECT_EQ(files(), before);
  EXPECT_EQ(strayModals(), 0);
}

// Each adapter's role reaches the Physical page through the copies Setup
// takes: the demo's adapter 2 is the backup of adapter 1, adapter 3 stands
// alone; a backup gets the Physical page only.
TEST_F(SetupEndToEnd, ThePhysicalPageShowsEachAdaptersBoardType) {
  const struct {
    int row;
    int boardType;
    const char* shown;
    int pages;
  } cases[] = {{1, 1, "Primary", 4}, {2, 0, "Backup", 1}, {3, 1, "Primary", 4}};
  auto d = openMainDialog();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_EQ(atmDevices.phy[c.row - 1].boardType, c.boardType);
    setup(
        *d, c.row,
        [&](DConfigDlg& nb) {
          EXPECT_EQ(xferBuffers.phy.boardType, c.boardType);
          EXPECT_EQ(xferSnapshot.phy.boardType, c.boardType);
          EXPECT_EQ(item<QComboBox>(nb, DConfigDlg::Physical, IDC_PHY_BOARD_TYPE)->currentText().toStdString(),
                    c.shown);
          EXPECT_EQ(nb.tabBar()->count(), c.pages);
        },
        false);
  }
}

bool portEnabled(sim::Driver& driver, int board) {
  return driver.withModel([board](sim::Model& m) { return m.adapters[board].sig.portEnabled; });
}

TEST_F(SetupEndToEnd, SignallingTurnedOnAgainEndsWithTheDriversPortEnabled) {
  auto d = openMainDialog();
  requests();
  auto toggle = [](SetupEndToEnd& t, DConfigDlg& nb) { t.click(nb, DConfigDlg::Signalling, IDC_SIG_ENABLED); };
  struct Step {
    const char* name;
    bool alsoPortDetect;
    std::vector<std::string> requests;
    bool enabled;
  } steps[] = {
      {"off", false, {"DaiSigPortDisableEnable(2,0)"}, false},
      {"on alone", false, {"DaiSigPortDisableEnable(2,0)"}, true},
      {"off", false, {"DaiSigPortDisableEnable(2,0)"}, false},
      {"on with port change detection", true, {"DaiSigPortCfg(2,0)", "DaiSigPortDisableEnable(2,0)"}, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    setup(*d, 3, [&](DConfigDlg& nb) {
      toggle(*this, nb);
      if (s.alsoPortDetect) click(nb, DConfigDlg::Signalling, IDC_SIG_PORT_DETECT);
    });
    EXPECT_EQ(requests(), s.requests);
    EXPECT_EQ(portEnabled(*driver_, 2), s.enabled);
    EXPECT_EQ(atmDevices.sig[2].enabled, s.enabled ? 1 : 0);
  }
}
}  // namespace

namespace {
TEST_F(SetupEndToEnd, CancelKeepsThePvcsAndMappingsSentWithOrWithoutAFileName) {
  advancedSettingsFlag = 1;
  auto d = openMainDialog();
  requests();
  auto addClient = [&](DConfigDlg& nb, const std::string& esi) {
    h.onNextModal([&, esi](QWidget* w) {
      typeIn(zWindow::of(w), IDC_ELAN_ESI, esi);
      h.clickId(w, IDC_DLG_OK);
    });
    click(nb, DConfigDlg::LES, IDC_LES_ADD);
  };
  setup(
      *d, 1,
      [&](DConfigDlg& nb) {
        addPvc(nb, "00a03e300002", "121");  // the first client's list has its file
        tab(nb, DConfigDlg::LEC, IDC_LECPG_TABS, 1);
        addPvc(nb, "00a03e300003", "130");  // the second client's has none yet
        addClient(nb, "00a03e40000200");    // the first server's table has its file
        tab(nb, DConfigDlg::LES, IDC_LES_TABS, 1);
        click(nb, DConfigDlg::LES, IDC_SRV_ENABLE);  // so that Add can be pressed; dropped by Cancel
        addClient(nb, "00a03e40000300");    // the second server's has none yet
      },
      false);
  EXPECT_EQ(requests(), (std::vector<std::string>{"BRDG_PVCADD(0,0)", "BRDG_PVCADD(0,1)", "LECS_SET_ADDR(0,0)",
                                                   "LECS_SET_ADDR(0,1)"}));
  EXPECT_EQ(strayModals(), 0);

  // A restart reads what was written: the driver's lists and the file's agree.
  auto m = std::make_unique<AtmDevices>();
  DriverPdfEdit(nullptr, false, *m).ReadPdf();
  EXPECT_EQ(m->les[0][1].enabled, 0);
  driver_->withModel([&](sim::Model& sm) {
    const sim::Adapter& a = sm.adapters[0];
    for (int i : {0, 1}) {
      SCOPED_TRACE("client " + std::to_string(i));
      std::vector<int> inDriver, inFile;
      for (const sim::BridgedPvc& p : a.lec[i].pvcs) inDriver.push_back(p.vci);
      for (const AtmBridgedPvc& p : m->lec[0][i].pvcs) inFile.push_back(p.VC);
      std::sort(inDriver.begin(), inDriver.end());
      std::sort(inFile.begin(), inFile.end());
      EXPECT_EQ(inFile, inDriver);
      EXPECT_EQ(inFile.size(), i == 0 ? 2u : 1u);
    }
    std::vector<std::string> inDriver, inFile;
    for (const sim::LecsMapping& map : a.lecs.mappings) {
      std::string key = std::to_string(map.les) + ":";
      for (std::uint8_t b : map.esi) key += std::to_string(b) + ".";
      inDriver.push_back(key);
    }
    for (int j = 0; j < MAX_CLIENTS; ++j)
      for (const esiSelector& c : m->les[0][j].clients) {
        std::string key = std::to_string(j) + ":";
        for (std::uint8_t b : c.bytes) key += std::to_string(b) + ".";
        inFile.push_back(key);
      }
    std::sort(inDriver.begin(), inDriver.end());
    std::sort(inFile.begin(), inFile.end());
    EXPECT_EQ(inFile, inDriver);
    EXPECT_EQ(inFile.size(), 4u);
  });
}

// A Modify, a new default or a cleared "PVC Only" whose delete the driver
// took and whose add it refused, the question then answered Cancel: the PVC
// goes back as it ran, or, when the driver refuses that too, it leaves the
// list with a box; after the notebook's Cancel the file lists what the
// driver runs, no more and no less.
class PvcPutBack : public SetupEndToEnd {
 protected:
  // The PVCs of LAN Emulation Client 0 (ip false) or of the classical-IP
  // client, by VCI, "*" before the default.
  static std::vector<std::string> named(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  std::vector<std::string> inDriver(int adapter, bool ip) {
    std::vector<std::string> out;
    driver_->withModel([&](sim::Model& sm) {
      const sim::Adapter& a = sm.adapters[adapter];
      if (ip)
        for (const sim::RoutedPvc& p : a.ip.pvcs) out.push_back(std::to_string(p.vci));
      else
        for (const sim::BridgedPvc& p : a.lec[0].pvcs) out.push_back((p.isDefault ? "*" : "") + std::to_string(p.vci));
    });
    return named(out);
  }
  static std::vector<std::string> inFile(int adapter, bool ip) {
    auto m = std::make_unique<AtmDevices>();
    DriverPdfEdit(nullptr, false, *m).ReadPdf();
    std::vector<std::string> out;
    if (ip)
      for (const AtmRoutedPvc& p : m->ip1577[adapter].pvcs) out.push_back(std::to_string(p.VC));
    else
      for (const AtmBridgedPvc& p : m->lec[adapter][0].pvcs) out.push_back((p.Default ? "*" : "") + std::to_string(p.VC));
    return named(out);
  }
  // Modify on the first row of a page's grid: the PVC dialog gets a VCI
  // (and the default box clicked), then OK.
  void modifyFirst(DConfigDlg& nb, DConfigDlg::Slot s, int gridId, int modifyId, const std::string& vci,
                   bool makeDefault = false) {
    auto* grid = dynamic_cast<zTable*>(nb.page(s)->control(gridId));
    ASSERT_NE(grid, nullptr);
    h.selectCell(grid, 1, 1);
    h.onNextModal([this, vci, makeDefault](QWidget* w) {
      if (!vci.empty()) typeIn(zWindow::of(w), IDC_VCI, vci);
      if (makeDefault) checkDefault(w);
      h.clickId(w, IDC_DLG_OK);
    });
    click(nb, s, modifyId);
  }
  // The PVC dialog's default box checked, whatever the dialog started with.
  void checkDefault(QWidget* dlg) {
    auto* box = qobject_cast<QAbstractButton*>(Harness::find(zWindow::of(dlg), IDC_LEC_DEFAULT));
    ASSERT_NE(box, nullptr);
    if (!box->isChecked()) h.click(box);
  }
  // Client 0 in PVC-only mode with VC 120 as its default, in the driver too.
  void defaultOn120(DConfigDlg& nb) {
    click(nb, DConfigDlg::LEC, IDC_LECPG_PVC_ONLY);
    modifyFirst(nb, DConfigDlg::LEC, IDC_LECPG_PVC_GRID, IDC_LECPG_MODIFY, "", true);
  }
};

TEST_F(PvcPutBack, TheFileListsWhatTheDriverRunsAfterARefusedAdd) {
  advancedSettingsFlag = 1;
  const std::string refused = "Unable to Dynamically Restore the PVC on VCI ";
  struct Case {
    const char* name;
    int row;
    bool ip;
    std::function<void(DConfigDlg&)> before, action;
    std::vector<sim::Fault> faults;
    std::vector<std::string> pvcs;  // in the driver and the file afterwards
    std::string box;                // the other box, if any
    bool toldFirst = false;         // it comes before the question
  };
  auto modifyLec = [this](DConfigDlg& nb) {
    modifyFirst(nb, DConfigDlg::LEC, IDC_LECPG_PVC_GRID, IDC_LECPG_MODIFY, "125");
  };
  auto modifyIp = [this](DConfigDlg& nb) {
    modifyFirst(nb, DConfigDlg::CIP, IDC_I1577_PVC_GRID, IDC_I1577_MODIFY, "95");
  };
  auto newDefault = [this](DConfigDlg& nb) {
    h.onNextModal([this](QWidget* w) {
      typeIn(zWindow::of(w), IDC_LEC_MAC, "00a03e300002");
      typeIn(zWindow::of(w), IDC_VCI, "121");
      checkDefault(w);
      h.clickId(w, IDC_DLG_OK);
    });
    click(nb, DConfigDlg::LEC, IDC_LECPG_ADD);
  };
  auto pvcOnlyOff = [this](DConfigDlg& nb) { click(nb, DConfigDlg::LEC, IDC_LECPG_PVC_ONLY); };
  auto nothing = [](DConfigDlg&) {};
  auto withDefault = [this](DConfigDlg& nb) { defaultOn120(nb); };
  const sim::Fault lecAdd{.prim = 0x11, .type = 3, .count = 1, .failCall = false, .status = 172};
  sim::Fault lecAddTwice = lecAdd, lecDefaultAdd = lecAdd;
  lecAddTwice.count = 2;
  lecDefaultAdd.type = 4;
  const sim::Fault ipAdd{.prim = 0x41, .type = 4, .count = 1, .failCall = false, .status = 172};
  sim::Fault ipAddTwice = ipAdd;
  ipAddTwice.count = 2;
  const Case cases[] = {
      {"1 LEC modify", 1, false, nothing, modifyLec, {lecAdd}, {"120"}, ""},
      {"2 LEC modify, put back refused", 1, false, nothing, modifyLec, {lecAddTwice}, {}, refused + "120"},
      {"3 a new default", 1, false, withDefault, newDefault, {lecAdd}, {"*120"}, ""},
      {"4 a new default, put back refused", 1, false, withDefault, newDefault, {lecAdd, lecDefaultAdd}, {},
       refused + "120", true},
      {"5 PVC Only cleared", 1, false, withDefault, pvcOnlyOff, {lecAdd}, {"*120"}, ""},
      {"6 classical-IP modify", 3, true, nothing, modifyIp, {ipAdd}, {"90"}, ""},
      {"7 classical-IP modify, put back refused", 3, true, nothing, modifyIp, {ipAddTwice}, {}, refused + "90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshDemo();
    auto d = openMainDialog();
    setup(*d, c.row, c.before);  // saved, so that the files start from it
    win32::ScriptedMessageBoxes boxes;
    if (c.toldFirst) boxes.answer(IDOK);
    boxes.answer(IDCANCEL);  // the "Unable to Dynamically ..." question
    setup(
        *d, c.row,
        [&](DConfigDlg& nb) {
          for (const sim::Fault& f : c.faults) driver_->addFault(f);
          c.action(nb);
          EXPECT_TRUE(sim_test::faultsSpent(*driver_));
        },
        false);
    std::vector<std::string> said;
    for (const win32::ShownBox& b : boxes.shown()) said.push_back(b.text.substr(0, b.text.find('\n')));
    EXPECT_EQ(said.size(), c.box.empty() ? 1u : 2u);
    if (said.size() != (c.box.empty() ? 1u : 2u)) continue;
    const std::size_t question = c.toldFirst ? 1 : 0;
    EXPECT_EQ(said[question].rfind("Unable to Dynamically ", 0), 0u) << said[question];
    EXPECT_EQ(said[question].find("Restore"), std::string::npos) << said[question];
    if (!c.box.empty()) {
      EXPECT_EQ(said[1 - question], c.box);
    }
    const int adapter = c.row - 1;
    EXPECT_EQ(inDriver(adapter, c.ip), c.pvcs);
    EXPECT_EQ(inFile(adapter, c.ip), c.pvcs);
  }
}
}  // namespace

namespace {
// The MPOA client of the first adapter offers 1580 bytes (second in its
// list): the driver must run the client with it, and plconf keep it.
TEST_F(SetupEndToEnd, TheFirstClientRunsWithThe1580ByteFrameChosen) {
  auto d = openMainDialog();
  requests();
  setup(*d, 1, [&](DConfigDlg& nb) {
    auto* mtu = item<QComboBox>(nb, DConfigDlg::LEC, IDC_LECPG_ELAN_MTU);
    ASSERT_NE(mtu, nullptr);
    ASSERT_EQ(mtu->itemText(1).toStdString(), "1580");
    select(nb, DConfigDlg::LEC, IDC_LECPG_ELAN_MTU, 1);
  });
  EXPECT_EQ(requests(), (std::vector<std::string>{"LEC_INIT(0,0)", "BRDG_PVCADD(0,0)"}));
  driver_->withModel([](sim::Model& m) {
    const sim::Lec& l = m.adapters[0].lec[0];
    EXPECT_TRUE(l.enabled);
    EXPECT_EQ(l.mtu, 5);
    EXPECT_EQ(l.pvcs.size(), 1u);
    return 0;
  });
  EXPECT_EQ(keysOf(files().at("plconf")).at("/Adapter0/LEC0/Mfs"), "5");
  EXPECT_EQ(log_.str().find("refused"), std::string::npos) << log_.str();
  EXPECT_EQ(log_.str().find("DAI returned error"), std::string::npos) << log_.str();
}

// Each request of the OK path and of the immediate PVC and mapping paths,
// refused by the driver (resp_status), and the immediate ones also never
// delivered: the refusal or the lost send is in the log, with the line the
// apply step writes for it where it has one; where the page judges the
// answer, the user is asked and the list claims nothing the driver did not do.
TEST_F(SetupEndToEnd, EveryRefusedRequestLeavesItsLogLine) {
  advancedSettingsFlag = 1;
  win32::ScriptedMessageBoxes boxes;  // the "Unable to Dynamically ..." questions: the default, OK
  struct Refusal {
    const char* name;
    dai_kind kind;
    std::uint16_t status;
    int row;
    std::function<void(SetupEndToEnd&, DConfigDlg&)> change;
    std::vector<std::string> lines;
    std::function<void()> check;  // what the model and lists hold afterwards
    bool lost = false;            // the send fails, rather than the driver refusing
  };
  // The page's question after an add the driver did not take, asked in
  // this case.
  std::size_t caseStart = 0;
  auto asked = [&boxes, &caseStart](const char* question) {
    return [&boxes, &caseStart, question] {
      ASSERT_GT(boxes.shown().size(), caseStart) << "nothing asked";
      EXPECT_EQ(boxes.shown().back().text.rfind(question, 0), 0u) << boxes.shown().back().text;
    };
  };
  const Refusal cases[] = {
      {"1 LEC_INIT of a changed client", LEC_INIT, DAI_LEC_PARAM_ERROR, 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.typeInto(nb, DConfigDlg::LEC, IDC_LECPG_ELAN_NAME, "research"); },
       {"LEC_INIT: driver refused, resp_status 125", "LEC:Enable - DAI returned error(125)."}, {}},
      {"2 BRDG_PVCADD of a client initialised anew", BRDG_PVCADD, 172, 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.click(nb, DConfigDlg::Signalling, IDC_SIG_ADDRESS_REG); },
       {"BRDG_PVCADD: driver refused, resp_status 172", "LEC:Add PVC - DAI returned error(172)."}, {}},
      {"3 DaiSigPortCfg", DaiSigPortCfg, 152, 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.click(nb, DConfigDlg::Signalling, IDC_SIG_PORT_DETECT); },
       {"DaiSigPortCfg: driver refused, resp_status 152", "Signalling:Update Config - DAI returned error(152)."},
       {}},
      {"4 LECS_SET_ADDR of a configuration server enabled anew", LECS_SET_ADDR, 140, 1,
       [](SetupEndToEnd&, DConfigDlg& nb) { select(nb, DConfigDlg::LECS, IDC_LECS_TR_MTU, 3); },
       {"LECS_SET_ADDR: driver refused, resp_status 140", "LECS:Add Client - DAI returned error(140)."}, {}},
      {"5 IPATM_PVCADD of the classical-IP client initialised anew", IP1577_PVCADD, 170, 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.click(nb, DConfigDlg::CIP, IDC_I1577_PVC_ONLY); },
       {"IP1577_PVCADD: driver refused, resp_status 170", "IP1577:Add PVC - DAI returned error(170)."}, {}},
      {"6 SET_VPI", SET_VPI, 227, 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.typeInto(nb, DConfigDlg::Physical, IDC_PHY_VPI, "5"); },
       {"SET_VPI: driver refused, resp_status 227"}, {}},
      {"7 BRDG_PVCADD from the LEC page (the user asked, and keeps it as configuration)", BRDG_PVCADD, 172, 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.addPvc(nb, "00a03e300002", "121"); },
       {"BRDG_PVCADD: driver refused, resp_status 172"},
       [asked] {
         EXPECT_EQ(xferBuffers.lec[0].pvcs.entries(), 2u);
         asked("Unable to Dynamically Add PVC")();
       }},
      {"8 BRDG_PVCDEL from the LEC page, the question answered Cancel", BRDG_PVCDEL, 171, 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) {
         t.deleteFirstPvc(nb, DConfigDlg::LEC, IDC_LECPG_PVC_GRID, IDC_LECPG_DELETE, IDCANCEL);
       },
       {"BRDG_PVCDEL: driver refused, resp_status 171"},
       [] { EXPECT_EQ(xferBuffers.lec[0].pvcs.entries(), 1u); }},
      {"9 LECS_SET_ADDR from the LES page (the user asked, and keeps it as configuration)", LECS_SET_ADDR, 140, 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.addClient(nb, "00a03e40000200"); },
       {"LECS_SET_ADDR: driver refused, resp_status 140"},
       [asked] {
         EXPECT_EQ(xferBuffers.les[0].clients.entries(), 3u);
         asked("Unable to Dynamically Add")();
       }},
      {"10 IP1577_PVCDEL from the classical-IP page, the question answered Cancel", IP1577_PVCDEL, 170, 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) {
         t.deleteFirstPvc(nb, DConfigDlg::CIP, IDC_I1577_PVC_GRID, IDC_I1577_DELETE, IDCANCEL);
       },
       {"IP1577_PVCDEL: driver refused, resp_status 170"},
       [] { EXPECT_EQ(xferBuffers.ip1577.pvcs.entries(), 1u); }},
      {"11 IP1577_PVCADD from the classical-IP page (the user asked, and keeps it as configuration)",
       IP1577_PVCADD, 170, 3, [](SetupEndToEnd& t, DConfigDlg& nb) { t.addRoutedPvc(nb, "10.3.1.50", "140"); },
       {"IP1577_PVCADD: driver refused, resp_status 170"},
       [asked] {
         EXPECT_EQ(xferBuffers.ip1577.pvcs.entries(), 2u);
         asked("Unable to Dynamically Add PVC")();
       }},
      // The same immediate requests never delivered.
      {"12 BRDG_PVCADD from the LEC page lost", BRDG_PVCADD, 0, 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.addPvc(nb, "00a03e300002", "121"); },
       {"BRDG_PVCADD: not delivered to the driver (-1)"}, asked("Unable to Dynamically Add PVC"), true},
      {"13 LECS_SET_ADDR from the LES page lost", LECS_SET_ADDR, 0, 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.addClient(nb, "00a03e40000200"); },
       {"LECS_SET_ADDR: not delivered to the driver (-1)"}, asked("Unable to Dynamically Add"), true},
      {"14 IP1577_PVCADD from the classical-IP page lost", IP1577_PVCADD, 0, 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.addRoutedPvc(nb, "10.3.1.50", "140"); },
       {"IP1577_PVCADD: not delivered to the driver (-1)"}, asked("Unable to Dynamically Add PVC"), true},
      {"15 BRDG_PVCDEL from the LEC page lost, the question answered Cancel", BRDG_PVCDEL, 0, 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) {
         t.deleteFirstPvc(nb, DConfigDlg::LEC, IDC_LECPG_PVC_GRID, IDC_LECPG_DELETE, IDCANCEL);
       },
       {"BRDG_PVCDEL: not delivered to the driver (-1)"},
       [] { EXPECT_EQ(xferBuffers.lec[0].pvcs.entries(), 1u); }, true},
  };
  boxes_ = &boxes;
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = openMainDialog();
    requests();
    log_.str("");
    sim::Fault f;
    f.prim = c.kind.prim;
    f.type = c.kind.type;
    f.failCall = c.lost;
    f.status = c.status;
    driver_->addFault(f);
    caseStart = boxes.shown().size();
    setup(*d, c.row, [&](DConfigDlg& nb) { c.change(*this, nb); });
    const std::string log = log_.str();
    for (const std::string& line : c.lines) EXPECT_NE(log.find(line + "\n"), std::string::npos) << line << "\n" << log;
    if (c.check) c.check();
    EXPECT_TRUE(sim_test::faultsSpent(*driver_));
    d.reset();
    freshDemo();
  }
  boxes_ = nullptr;
}
}  // namespace


namespace {
// Each request of the OK path refused by the driver or never delivered: one
// box at the end of the OK names it, no success box claims it, and the next
// OK, with nothing changed, sends it again; the driver then runs the user's
// value and a third OK sends nothing.
TEST_F(SetupEndToEnd, AChangeTheDriverDidNotTakeIsToldAndSentAgainAtTheNextOk) {
  advancedSettingsFlag = 1;
  win32::ScriptedMessageBoxes boxes;
  struct NotTakenCase {
    const char* name;
    dai_kind kind;
    bool lost;  // the send fails, rather than the driver refusing
    int row;
    std::function<void(SetupEndToEnd&, DConfigDlg&)> change;
    std::string line;
    std::string request;  // sent again by the next OK
    std::function<bool(const sim::Adapter&)> runs;
    std::string claim = "successfully";  // what a box must not say
  };
  const sim::Mac newMac{0x00, 0xa0, 0x3e, 0x99, 0x00, 0x01};
  auto macTyped = [](SetupEndToEnd& t, DConfigDlg& nb) {
    if (item<QCheckBox>(nb, DConfigDlg::Physical, IDC_PHY_FACTORY_MAC)->isChecked())
      t.click(nb, DConfigDlg::Physical, IDC_PHY_FACTORY_MAC);
    t.typeInto(nb, DConfigDlg::Physical, IDC_PHY_NEW_MAC, "00a03e990001");
  };
  auto vpi4 = [](SetupEndToEnd& t, DConfigDlg& nb) { t.typeInto(nb, DConfigDlg::Physical, IDC_PHY_VPI, "4"); };
  const NotTakenCase cases[] = {
      {"1 VPI refused", SET_VPI, false, 3, vpi4, "VPI (SET_VPI): refused by the driver, status 201", "SET_VPI(2,0)",
       [](const sim::Adapter& a) { return a.vpi == 4; }},
      {"2 VPI lost", SET_VPI, true, 3, vpi4, "VPI (SET_VPI): not delivered to the driver", "SET_VPI(2,0)",
       [](const sim::Adapter& a) { return a.vpi == 4; }},
      {"3 signalling off, its port disable refused", DaiSigPortDisableEnable, false, 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) {
         t.click(nb, DConfigDlg::Signalling, IDC_SIG_ENABLED);
         t.click(nb, DConfigDlg::Signalling, IDC_SIG_PORT_DETECT);
       },
       "Signalling (DaiSigPortDisableEnable): refused by the driver, status 201", "DaiSigPortDisableEnable(2,0)",
       [](const sim::Adapter& a) { return !a.sig.portEnabled; }},
      {"4 ELAN name, LEC_INIT refused", LEC_INIT, false, 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.typeInto(nb, DConfigDlg::LEC, IDC_LECPG_ELAN_NAME, "research"); },
       "LAN Emulation Client 1 (LEC_INIT): refused by the driver, status 201", "LEC_INIT(0,0)",
       [](const sim::Adapter& a) { return a.lec[0].elan == "research"; }},
      {"5 strict MTU, LES_ENABLE lost", LES_ENABLE, true, 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.click(nb, DConfigDlg::LES, IDC_LES_STRICT_MTU); },
       "LAN Emulation Server 1 (LES_ENABLE): not delivered to the driver", "LES_ENABLE(0,0)",
       [](const sim::Adapter& a) { return a.les[0].enabled; }},
      {"6 Token Ring MTU, LECS_ENABLE refused", LECS_ENABLE, false, 1,
       [](SetupEndToEnd&, DConfigDlg& nb) { select(nb, DConfigDlg::LECS, IDC_LECS_TR_MTU, 3); },
       "LAN Emulation Configuration Server (LECS_ENABLE): refused by the driver, status 201", "LECS_ENABLE(0,0)",
       [](const sim::Adapter& a) { return a.lecs.enabled; }},
      {"7 classical IP on PVCs only, IPATM_INIT refused", IPATM_INIT, false, 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.click(nb, DConfigDlg::CIP, IDC_I1577_PVC_ONLY); },
       "Classical IP client (IPATM_INIT): refused by the driver, status 201", "IPATM_INIT(2,0)",
       [](const sim::Adapter& a) { return a.ip.pvcOnly; }},
      {"8 board MAC address refused", SET_BRDS_MACADDR, false, 3, macTyped,
       "Board MAC Address (SET_BRDS_MACADDR): refused by the driver, status 201", "SET_BRDS_MACADDR(2,0)",
       [newMac](const sim::Adapter& a) { return a.mac == newMac; }, "will not take effect"},
      {"9 board MAC address lost", SET_BRDS_MACADDR, true, 3, macTyped,
       "Board MAC Address (SET_BRDS_MACADDR): not delivered to the driver", "SET_BRDS_MACADDR(2,0)",
       [newMac](const sim::Adapter& a) { return a.mac == newMac; }, "will not take effect"},
      {"10 address registration off, the port configuration refused", DaiSigPortCfg, false, 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.click(nb, DConfigDlg::Signalling, IDC_SIG_ADDRESS_REG); },
       "Signalling (DaiSigPortCfg): refused by the driver, status 201", "DaiSigPortCfg(2,0)",
       [](const sim::Adapter& a) { return !a.sig.addressReg; }},
  };
  for (const NotTakenCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = openMainDialog();
    sim::Fault f;
    f.prim = c.kind.prim;
    f.type = c.kind.type;
    f.failCall = c.lost;
    f.status = 201;
    driver_->addFault(f);
    requests();
    const std::size_t before = boxes.shown().size();
    setup(*d, c.row, [&](DConfigDlg& nb) { c.change(*this, nb); });
    std::vector<win32::ShownBox> shown(boxes.shown().begin() + static_cast<long>(before), boxes.shown().end());
    int told = 0;
    for (const win32::ShownBox& b : shown) {
      told += b.text.find(c.line + "\n") != std::string::npos;
      EXPECT_EQ(b.text.find(c.claim), std::string::npos) << b.text;
    }
    EXPECT_EQ(told, 1) << log_.str();
    EXPECT_TRUE(sim_test::faultsSpent(*driver_));
    const int board = c.row - 1;
    EXPECT_FALSE(driver_->withModel([&](sim::Model& m) { return c.runs(m.adapters[board]); }));

    // The next OK changes nothing and sends the change again.
    requests();
    setup(*d, c.row, [](DConfigDlg&) {});
    const auto again = requests();
    EXPECT_NE(std::find(again.begin(), again.end(), c.request), again.end()) << ::testing::PrintToString(again);
    EXPECT_TRUE(driver_->withModel([&](sim::Model& m) { return c.runs(m.adapters[board]); }));
    setup(*d, c.row, [](DConfigDlg&) {});
    EXPECT_EQ(requests(), std::vector<std::string>{});
    d.reset();
    freshDemo();
  }
}
}  // namespace

namespace {
// What a field of a Setup page holds when OK is pressed, and what becomes of it.
struct Typed {
  bool refused;        // OK kept the notebook open
  std::string shown;   // the field's text at OK
  std::string saved;   // the plconf value afterwards
  std::string before;  // the plconf value before
  int boxes;           // message boxes shown
  std::vector<std::string> said;  // their texts
};

// Malformed addresses: an octet above 255, numbers missing or empty, a
// number too many, characters that are neither digits nor dots.
const char* const kMalformedAddresses[] = {
    "10.3.0.999", "300.1.2.3", "10.3.0",     "255.255",        "1",         "10..3.1",   "10.3.0.",
    ".10.3.0",    "1.2.3.4.5", "1.2.3.4.",   "10.3.0.1/24",    "255.255.0.0/16", "1a2.3.4.5", "-1.2.3.4",
    "0x0a.3.0.1", "a.b.c.d",   "...",        "10.3.0.9x",      " 10.3.0.1",
};

// An address typed that is not exactly four numbers 0-255 and three dots,
// in a plain edit or a picture field alike: refused at OK with the range
// notice, and nothing stored.
void expectAddressHeld(const Typed& t) {
  const bool told = std::find(t.said.begin(), t.said.end(), kIpRangeText) != t.said.end();
  EXPECT_TRUE(t.refused) << "taken at OK as '" << t.shown << "'";
  EXPECT_EQ(t.saved, t.before);
  EXPECT_TRUE(told) << t.boxes << " boxes";
}

// An address the field shows with an octet above 255 has no stored form.
std::string asIp(const std::string& shown) {
  ipv4Address a;
  std::string text = shown;
  a.stripLeadingZeros(text);
  a.parseFrom(text);
  return a.error ? "(not an address)" : a.reformat(shown, 0);
}
std::string asHex(const std::string& shown) {
  std::string out;
  for (char c : shown)
    if (std::isxdigit(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
std::string asIs(const std::string& shown) { return shown; }

// One field of the notebook, as the user meets it.
struct Field {
  const char* name;
  int row;
  DConfigDlg::Slot slot;
  int id;
  const char* key;   // its plconf key
  std::size_t limit; // characters the field holds
  std::string (*stored)(const std::string& shown);  // the stored form of what it shows
  std::function<void(SetupEndToEnd&, DConfigDlg&)> before = {};  // what makes the field editable
};

class SetupFields : public SetupEndToEnd {
 protected:
  // Types into the field, leaves it for another edit of its page, presses
  // OK, and when the notebook stays open, Cancel.
  Typed typeAndOk(const Field& f, const std::string& text) {
    win32::ScriptedMessageBoxes boxes;
    ipCheckCount = 0;  // each run is a user's first try
    auto d = openMainDialog();
    Typed t{};
    t.before = keysOf(files().at("plconf"))[f.key];
    h.selectCell(d->grid(), 3, f.row);
    h.onNextModal([&](QWidget* w) {
      auto* nb = dynamic_cast<DConfigDlg*>(zWindow::of(w));
      ASSERT_NE(nb, nullptr);
      nb->selectPage(nb->page(f.slot));
      if (f.before) f.before(*this, *nb);
      auto* e = item<QLineEdit>(*nb, f.slot, f.id);
      ASSERT_NE(e, nullptr);
      ASSERT_TRUE(e->isEnabled());
      h.focus(e);
      e->selectAll();
      h.type(e, text);
      for (QLineEdit* other : nb->page(f.slot)->widget()->findChildren<QLineEdit*>())
        if (other != e && other->isEnabled() && !other->isReadOnly() && other->isVisible()) {
          h.focus(other);
          break;
        }
      t.shown = e->text().toStdString();
      nb->pressButton(zNotebookDialog::OkId);
      if (nb->result() == 0 && w->isVisible()) {
        t.refused = true;
        nb->pressButton(zNotebookDialog::CancelId);
      }
    });
    h.click(h.find(d.get(), IDC_MAIN_SETUP));
    t.saved = keysOf(files().at("plconf"))[f.key];
    t.boxes = static_cast<int>(boxes.shown().size());
    for (const win32::ShownBox& b : boxes.shown()) t.said.push_back(b.text);
    d.reset();
    freshDemo();
    return t;
  }
  void expectAddressHeld(const Field& f, const std::string& typed) {
    SCOPED_TRACE(std::string(f.name) + " typed '" + typed + "'");
    ::expectAddressHeld(typeAndOk(f, typed));
  }
  // Refused where typed or at OK, never stored otherwise than shown.
  void expectHeld(const Field& f, const std::string& text, bool mustRefuse) {
    SCOPED_TRACE(std::string(f.name) + " typed '" + text + "'");
    const Typed t = typeAndOk(f, text);
    EXPECT_LE(t.shown.size(), f.limit) << t.shown;
    if (t.refused) {
      EXPECT_EQ(t.saved, t.before);  // the notebook stays open on the field
    } else {
      EXPECT_EQ(t.saved, f.stored(t.shown)) << "shown '" << t.shown << "'";
      if (mustRefuse) {
        EXPECT_GT(t.boxes, 0) << "taken without a word: '" << t.shown << "'";
      }
    }
  }
};

// Every free-text and number field of the Setup pages with its limit: typed
// longer than it holds, with blanks at its ends, with what plconf cannot
// hold. The field limits or refuses as the user types or at OK; what OK
// stores is what the field showed.
TEST_F(SetupFields, EveryTextFieldHoldsWhatItShows) {
  advancedSettingsFlag = 1;
  const Field fields[] = {
      {"LEC ELAN name", 1, DConfigDlg::LEC, IDC_LECPG_ELAN_NAME, "/Adapter0/LEC0/ElanName", 31, asIs},
      {"LES ELAN name", 1, DConfigDlg::LES, IDC_LES_NAME, "/Adapter0/LES0/ElanName", 31, asIs},
      {"LEC layer-3 MTU", 1, DConfigDlg::LEC, IDC_LECPG_L3_MTU, "/Adapter0/LEC0/L3Mtu", 4, asIs},
      {"Physical VPI", 3, DConfigDlg::Physical, IDC_PHY_VPI, "/Adapter2/VPI", 3, asIs},
      {"classical-IP client address", 3, DConfigDlg::CIP, IDC_I1577_IP, "/Adapter2/IP15770/IPAddress0", 15, asIp},
      {"classical-IP subnet mask", 3, DConfigDlg::CIP, IDC_I1577_MASK, "/Adapter2/IP15770/ServerIPMask0", 15, asIp},
  };
  struct Input {
    std::string text;
    bool textField;  // only for the free-text fields
  } inputs[] = {
      // Each refusal rule has an input only it refuses: " sales" the
      // leading blank's, "sales " the trailing blank's.
      {std::string(40, 'x'), true}, {"  sales  x  ", true}, {" sales", true}, {"sales ", true}, {"a#b[c]", true},
      {"a\tb", true},
      {"12345678", false},
  };
  for (const Field& f : fields) {
    const bool name = f.stored == asIs && f.limit == 31;
    for (const Input& in : inputs) {
      if (in.textField != name) continue;
      // A tab typed moves the focus: it never enters the field.
      expectHeld(f, in.text, in.text.find_first_of("#[]") != std::string::npos || in.text.back() == ' ' ||
                                 in.text[0] == ' ');
    }
    if (!name) {
      expectHeld(f, "12345678901234567890", false);
    }
  }
}

// Every address field: malformed input is refused where it is typed (or at
// OK), never stored altered.
TEST_F(SetupFields, EveryAddressFieldRefusesMalformedInput) {
  advancedSettingsFlag = 1;
  const Field fields[] = {
      {"classical-IP client address", 3, DConfigDlg::CIP, IDC_I1577_IP, "/Adapter2/IP15770/IPAddress0", 15, asIp},
      {"classical-IP subnet mask", 3, DConfigDlg::CIP, IDC_I1577_MASK, "/Adapter2/IP15770/ServerIPMask0", 15, asIp},
      {"ATMARP server address", 3, DConfigDlg::CIP, IDC_I1577_ARP_IP, "/Adapter2/IP15770/ServerIPAddress0", 15, asIp,
       [](SetupEndToEnd& t, DConfigDlg& nb) {
         if (item<QCheckBox>(nb, DConfigDlg::CIP, IDC_I1577_ARP_ENABLE)->isChecked())
           t.click(nb, DConfigDlg::CIP, IDC_I1577_ARP_ENABLE);
       }},
      {"ATMARP server prefix", 3, DConfigDlg::CIP, IDC_I1577_PREFIX, "/Adapter2/IP15770/AtmPrefix0", 38, asHex,
       [](SetupEndToEnd& t, DConfigDlg& nb) {
         if (item<QCheckBox>(nb, DConfigDlg::CIP, IDC_I1577_ARP_ENABLE)->isChecked())
           t.click(nb, DConfigDlg::CIP, IDC_I1577_ARP_ENABLE);
       }},
      {"LECS prefix", 1, DConfigDlg::LECS, IDC_LECS_PREFIX, "/Adapter0/LECS0/AtmPrefix", 38, asHex},
      {"LECS ESI", 1, DConfigDlg::LECS, IDC_LECS_ESI, "/Adapter0/LECS0/AtmEsiSel", 20, asHex},
  };
  for (const Field& f : fields) {
    if (f.stored == asIp) {
      // The server's address is a picture field; the client's address and
      // mask are plain edits.
      for (const char* typed : kMalformedAddresses) expectAddressHeld(f, typed);
    } else {
      for (const std::string text : {"47:00:7", "zz"}) expectHeld(f, text, false);
    }
  }
}

// Bytes as the hex digits a field shows of them.
std::string hexOf(const std::uint8_t* bytes, std::size_t n) {
  std::string out;
  char pair[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    out += pair;
  }
  return out;
}
std::string ipOf(const ipv4Address& a) {
  ipv4Address copy = a;
  return copy.toText();
}

// One address field of a dialog a page opens, as the user meets it: the
// page's button opens the dialog (and `entry`, when not 0, the entry dialog
// on it, whose parent is then closed with its OK); `record` reads what the
// dialog wrote.
struct DialogField {
  const char* name;
  int row;
  DConfigDlg::Slot slot;
  int opener;
  int entry;
  int id;
  int okId;
  int cancelId;
  std::string (*stored)(const std::string& shown);
  std::string (*record)();
  std::function<void(SetupEndToEnd&, DConfigDlg&)> before = {};
};

class SetupDialogFields : public SetupFields {
 protected:
  // Types into the dialog's field, leaves it for another edit of the
  // dialog, presses the dialog's OK, and when it stays open, its Cancel;
  // the notebook is then cancelled. With leave false the focus stays in the
  // field and OK is clicked without taking it, so only OK's check can act.
  Typed typeAndOk(const DialogField& f, const std::string& text, bool leave = true) {
    win32::ScriptedMessageBoxes boxes;
    ipCheckCount = 0;
    auto d = openMainDialog();
    Typed t{};
    bool reached = false;
    auto fill = [&](QWidget* w) {
      reached = true;
      t.before = f.record();  // what the page proposed
      zWindow* dlg = zWindow::of(w);
      auto* e = qobject_cast<QLineEdit*>(Harness::find(dlg, f.id));
      ASSERT_NE(e, nullptr);
      h.focus(e);
      e->selectAll();
      h.type(e, text);
      if (leave) {
        for (QLineEdit* other : w->findChildren<QLineEdit*>())
          if (other != e && other->isEnabled() && !other->isReadOnly() && other->isVisible()) {
            h.focus(other);
            break;
          }
      }
      t.shown = e->text().toStdString();
      if (leave) {
        h.clickId(w, f.okId);
      } else {
        EXPECT_EQ(QApplication::focusWidget(), e);
        auto* ok = qobject_cast<QAbstractButton*>(Harness::find(dlg, f.okId));
        ASSERT_NE(ok, nullptr);
        ok->click();
        EXPECT_TRUE(!w->isVisible() || QApplication::focusWidget() == e) << "OK took the focus";
      }
      if (w->isVisible()) {
        t.refused = true;
        h.clickId(w, f.cancelId);
      }
    };
    h.selectCell(d->grid(), 3, f.row);
    h.onNextModal([&](QWidget* w) {
      auto* nb = dynamic_cast<DConfigDlg*>(zWindow::of(w));
      ASSERT_NE(nb, nullptr);
      nb->selectPage(nb->page(f.slot));
      if (f.before) f.before(*this, *nb);
      if (f.entry) {
        h.onNextModal([&](QWidget* list) {
          h.onNextModal(fill);
          h.clickId(list, f.entry);
          h.clickId(list, IDC_DLG_OK);
        });
      } else {
        h.onNextModal(fill);
      }
      click(*nb, f.slot, f.opener);
      t.saved = f.record();
      nb->pressButton(zNotebookDialog::CancelId);
    });
    h.click(h.find(d.get(), IDC_MAIN_SETUP));
    EXPECT_TRUE(reached) << "the dialog did not open";
    t.boxes = static_cast<int>(boxes.shown().size());
    for (const win32::ShownBox& b : boxes.shown()) t.said.push_back(b.text);
    d.reset();
    freshDemo();
    return t;
  }
  void expectHeld(const DialogField& f, const std::string& text, bool mustRefuse) {
    SCOPED_TRACE(std::string(f.name) + " typed '" + text + "'");
    const Typed t = typeAndOk(f, text);
    if (t.refused) {
      EXPECT_EQ(t.saved, t.before);
    } else {
      EXPECT_EQ(t.saved, f.stored(t.shown)) << "shown '" << t.shown << "'";
      if (mustRefuse) {
        EXPECT_GT(t.boxes, 0) << "taken without a word: '" << t.shown << "'";
      }
    }
  }
};

std::string nothing() { return ""; }
std::string none(const std::string&) { return ""; }
// The first free server slot after an Add on the demo's list of one.
std::string addedServerIp() { return xferBuffers.ip1577.serverIp[xferBuffers.ip1577.serverCount - 1].str(); }
std::string addedServerPrefix() {
  return asHex(xferBuffers.ip1577.serverPrefix[xferBuffers.ip1577.serverCount - 1].str());
}
std::string addedServerEsi() {
  return asHex(xferBuffers.ip1577.serverEsiSel[xferBuffers.ip1577.serverCount - 1].str());
}

// Every address field of the dialogs the Setup pages open, through the
// pages' own buttons: malformed input is refused where it is typed or at
// the dialog's OK, and what the dialog hands back is what it showed.
TEST_F(SetupDialogFields, EveryDialogAddressFieldRefusesMalformedInput) {
  advancedSettingsFlag = 1;
  const auto arpOff = [](SetupEndToEnd& t, DConfigDlg& nb) {
    if (item<QCheckBox>(nb, DConfigDlg::CIP, IDC_I1577_ARP_ENABLE)->isChecked())
      t.click(nb, DConfigDlg::CIP, IDC_I1577_ARP_ENABLE);
  };
  const DialogField fields[] = {
      {"classical-IP PVC address", 3, DConfigDlg::CIP, IDC_I1577_ADD, 0, IDC_IP_ADDRESS, IDC_DLG_OK, IDC_DLG_CANCEL,
       asIp, [] { return ipOf(ipPvcEditRecord.Addr); }},
      {"ATMARP server entry address", 3, DConfigDlg::CIP, IDC_I1577_MORE_SERVERS, IDC_DLG_ADD, IDC_IP_ADDRESS,
       IDC_DLG_OK, IDC_DLG_CANCEL, asIp, addedServerIp, arpOff},
      {"ATMARP server entry prefix", 3, DConfigDlg::CIP, IDC_I1577_MORE_SERVERS, IDC_DLG_ADD, IDC_ARP_PREFIX,
       IDC_DLG_OK, IDC_DLG_CANCEL, asHex, addedServerPrefix, arpOff},
      {"ATMARP server entry ESI", 3, DConfigDlg::CIP, IDC_I1577_MORE_SERVERS, IDC_DLG_ADD, IDC_ARP_ESI, IDC_DLG_OK,
       IDC_DLG_CANCEL, asHex, addedServerEsi, arpOff},
      {"client entry address", 3, DConfigDlg::CIP, IDC_I1577_MORE_CLIENTS, IDC_DLG_ADD, IDC_CLIENT_IP, IDC_DLG_OK,
       IDC_DLG_CANCEL, none, nothing},
      {"client entry mask", 3, DConfigDlg::CIP, IDC_I1577_MORE_CLIENTS, IDC_DLG_ADD, IDC_CLIENT_MASK, IDC_DLG_OK,
       IDC_DLG_CANCEL, none, nothing},
      {"LEC PVC MAC", 1, DConfigDlg::LEC, IDC_LECPG_ADD, 0, IDC_LEC_MAC, IDC_DLG_OK, IDC_DLG_CANCEL, asHex,
       [] { return hexOf(lecPvcEditRecord.Addr.bytes, MAC_BYTES); }},
      {"ELAN client ESI", 1, DConfigDlg::LES, IDC_LES_ADD, 0, IDC_ELAN_ESI, IDC_ELAN_OK, IDC_ELAN_CANCEL, asHex,
       [] { return hexOf(elanClientBuffer.bytes, ESI_SEL_BYTES); }},
  };
  for (const DialogField& f : fields) {
    if (f.stored == asIp || f.id == IDC_CLIENT_IP || f.id == IDC_CLIENT_MASK) {
      // Picture fields all: as the page's server address.
      for (const char* typed : kMalformedAddresses) {
        SCOPED_TRACE(std::string(f.name) + " typed '" + typed + "'");
        ::expectAddressHeld(typeAndOk(f, typed));
      }
    } else {
      for (const std::string text : {"47:00:7", "zz"}) expectHeld(f, text, false);
    }
  }
}

// OK's own check of the dialogs' addresses: an octet above 255 (in the
// client entry's mask too) typed, and OK clicked with the focus still in
// the field, so that no check on leaving it acts: the dialog stays open
// with the range warning, and nothing is handed back.
TEST_F(SetupDialogFields, OkRefusesAnAddressWhileTheFocusIsStillInIt) {
  advancedSettingsFlag = 1;
  const auto arpOff = [](SetupEndToEnd& t, DConfigDlg& nb) {
    if (item<QCheckBox>(nb, DConfigDlg::CIP, IDC_I1577_ARP_ENABLE)->isChecked())
      t.click(nb, DConfigDlg::CIP, IDC_I1577_ARP_ENABLE);
  };
  const DialogField fields[] = {
      {"classical-IP PVC address", 3, DConfigDlg::CIP, IDC_I1577_ADD, 0, IDC_IP_ADDRESS, IDC_DLG_OK, IDC_DLG_CANCEL,
       asIp, [] { return ipOf(ipPvcEditRecord.Addr); }},
      {"ATMARP server entry address", 3, DConfigDlg::CIP, IDC_I1577_MORE_SERVERS, IDC_DLG_ADD, IDC_IP_ADDRESS,
       IDC_DLG_OK, IDC_DLG_CANCEL, asIp, addedServerIp, arpOff},
      {"client entry address", 3, DConfigDlg::CIP, IDC_I1577_MORE_CLIENTS, IDC_DLG_ADD, IDC_CLIENT_IP, IDC_DLG_OK,
       IDC_DLG_CANCEL, none, nothing},
      {"client entry mask", 3, DConfigDlg::CIP, IDC_I1577_MORE_CLIENTS, IDC_DLG_ADD, IDC_CLIENT_MASK, IDC_DLG_OK,
       IDC_DLG_CANCEL, none, nothing},
  };
  for (const DialogField& f : fields)
    for (const std::string text : {"10.3.0.999", "300.1.2.3", "255.255.256.0"}) {
      SCOPED_TRACE(std::string(f.name) + " typed '" + text + "'");
      const Typed t = typeAndOk(f, text, false);
      EXPECT_TRUE(t.refused) << "taken at OK: '" << t.shown << "'";
      EXPECT_EQ(t.saved, t.before);
      EXPECT_NE(std::find(t.said.begin(), t.said.end(), kIpRangeText), t.said.end()) << t.boxes << " boxes";
    }
}
}  // namespace

namespace {
// Every value of a registry key as "name=bytes".
std::map<std::string, std::string> registryValues(const std::string& path) {
  std::map<std::string, std::string> out;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameSize = sizeof name, type = 0;
    BYTE data[1024];
    DWORD dataSize = sizeof data;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    out[name] = std::string(reinterpret_cast<const char*>(data), dataSize);
  }
  RegCloseKey(key);
  return out;
}

// The demo's registry and configuration agree: a change that the registry
// does not hold (the VPI of the classical-IP adapter) writes the registry's
// own values back unchanged, on every client key.
TEST_F(SetupEndToEnd, AChangeTheRegistryDoesNotHoldLeavesItAsItWas) {
  const std::string services = "SYSTEM\\CurrentControlSet\\Services\\";
  const std::vector<std::string> keys = {services + "Kr7140si1\\Parameters", services + "Kr7140si2\\Parameters",
                                         services + "Kr7140si3\\Parameters", services + "Kr7140si3\\Parameters\\Tcpip"};
  auto d = openMainDialog();
  std::vector<std::map<std::string, std::string>> before;
  for (const std::string& k : keys) before.push_back(registryValues(k));
  setup(*d, 3, [&](DConfigDlg& nb) { typeInto(nb, DConfigDlg::Physical, IDC_PHY_VPI, "5"); });
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_FALSE(before[i].empty());
    EXPECT_EQ(registryValues(keys[i]), before[i]);
  }
}
}  // namespace

namespace {
// The classical-IP client's address and mask changed on the page are what
// the next start shows: the registry's Tcpip values, which the start-up
// reader prefers to plconf, are written with them.
TEST_F(SetupEndToEnd, AClientAddressChangedIsWhatTheNextStartShows) {
  auto d = openMainDialog();
  setup(*d, 3, [&](DConfigDlg& nb) {
    typeInto(nb, DConfigDlg::CIP, IDC_I1577_IP, "10.3.0.7");
    typeInto(nb, DConfigDlg::CIP, IDC_I1577_MASK, "255.255.255.0");
  });
  const auto tcpip = registryValues("SYSTEM\\CurrentControlSet\\Services\\Kr7140si3\\Parameters\\Tcpip");
  EXPECT_EQ(tcpip.at("IPAddress"), std::string("10.3.0.7\0\0", 10));
  EXPECT_EQ(tcpip.at("SubnetMask"), std::string("255.255.255.0\0\0", 15));
  d.reset();

  static const auto fresh = std::make_unique<AtmDevices>();
  atmDevices = *fresh;
  d = openMainDialog();
  std::string shown, mask;
  setup(
      *d, 3,
      [&](DConfigDlg& nb) {
        shown = item<QLineEdit>(nb, DConfigDlg::CIP, IDC_I1577_IP)->text().toStdString();
        mask = item<QLineEdit>(nb, DConfigDlg::CIP, IDC_I1577_MASK)->text().toStdString();
      },
      false);
  EXPECT_EQ(shown, "_10.__3.__0.__7");
  EXPECT_EQ(mask, "255.255.255.__0");
}
}  // namespace

namespace {
// An export's text with each value on one line: its continuations joined.
std::string joined(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r')) {
      while (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r' || text[i + 1] == ' ')) ++i;
      continue;
    }
    if (text[i] != '\r') out += text[i];
  }
  return out;
}

// The export's lines that differ: "-line" before, "+line" after.
std::vector<std::string> exportDiff(const std::string& before, const std::string& after) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(joined(text));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  const auto a = lines(before), b = lines(after);
  std::vector<std::string> out;
  for (const std::string& l : a)
    if (std::find(b.begin(), b.end(), l) == b.end()) out.push_back("-" + l);
  for (const std::string& l : b)
    if (std::find(a.begin(), a.end(), l) == a.end()) out.push_back("+" + l);
  return out;
}

std::string exportSystem() {
  std::ostringstream out;
  win32::regfile::exportKey("SYSTEM", out, false);
  return out.str();
}

// A multi-string value as REGEDIT4 writes it.
std::string multiLine(const char* name, const std::vector<std::string>& texts) {
  std::vector<BYTE> data;
  for (const std::string& t : texts) {
    data.insert(data.end(), t.begin(), t.end());
    data.push_back(0);
  }
  data.push_back(0);
  return joined("\"" + std::string(name) + "\"=" + win32::regfile::formatData(REG_MULTI_SZ, data, std::strlen(name) + 3));
}

// A classical-IP client whose key holds more than the model: six addresses,
// one with leading zeros, and two masks. Each OK changes only what the
// user changed; every other value of the export stays as it was.
TEST_F(SetupEndToEnd, AnOkWritesOnlyTheRegistryValuesTheUserChanged) {
  const std::string tcpip = "SYSTEM\\CurrentControlSet\\Services\\Kr7140si3\\Parameters\\Tcpip";
  const std::vector<std::string> addrs = {"010.003.000.002", "10.3.1.2", "10.3.2.2", "10.3.3.2", "10.3.4.2", "10.3.5.2"};
  const std::vector<std::string> masks = {"255.255.0.0", "255.255.255.0"};
  auto seed = [&] {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, tcpip.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    for (const auto& [name, list] : {std::pair{"IPAddress", addrs}, std::pair{"SubnetMask", masks}}) {
      std::string data;
      for (const std::string& t : list) data += t + '\0';
      data += '\0';
      ASSERT_EQ(RegSetValueExA(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                               static_cast<DWORD>(data.size())),
                ERROR_SUCCESS);
    }
    RegCloseKey(key);
  };
  struct RegCase {
    const char* name;
    int row;
    std::function<void(SetupEndToEnd&, DConfigDlg&)> change;
    std::vector<std::string> diff;
  };
  auto with = [](std::vector<std::string> list, std::size_t at, const std::string& text) {
    list[at] = text;
    return list;
  };
  const RegCase cases[] = {
      {"1 VPI of the LAN emulation adapter", 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.typeInto(nb, DConfigDlg::Physical, IDC_PHY_VPI, "5"); }, {}},
      {"2 VPI of the classical-IP adapter", 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.typeInto(nb, DConfigDlg::Physical, IDC_PHY_VPI, "5"); }, {}},
      {"3 second client's ELAN name", 1,
       [](SetupEndToEnd& t, DConfigDlg& nb) {
         tab(nb, DConfigDlg::LEC, IDC_LECPG_TABS, 1);
         t.typeInto(nb, DConfigDlg::LEC, IDC_LECPG_ELAN_NAME, "marketing");
       },
       {}},
      {"4 classical IP on PVCs only", 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.click(nb, DConfigDlg::CIP, IDC_I1577_PVC_ONLY); }, {}},
      {"5 client address", 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.typeInto(nb, DConfigDlg::CIP, IDC_I1577_IP, "10.3.0.9"); },
       {"-" + multiLine("IPAddress", addrs), "+" + multiLine("IPAddress", with(addrs, 0, "10.3.0.9"))}},
      {"6 subnet mask", 3,
       [](SetupEndToEnd& t, DConfigDlg& nb) { t.typeInto(nb, DConfigDlg::CIP, IDC_I1577_MASK, "255.255.254.0"); },
       // Written, the masks are as many as the addresses: the last repeats.
       {"-" + multiLine("SubnetMask", masks),
        "+" + multiLine("SubnetMask", {"255.255.254.0", "255.255.255.0", "255.255.255.0", "255.255.255.0",
                                       "255.255.255.0", "255.255.255.0"})}},
  };
  for (const RegCase& c : cases) {
    SCOPED_TRACE(c.name);
    seed();
    auto d = openMainDialog();
    const std::string before = exportSystem();
    setup(*d, c.row, [&](DConfigDlg& nb) { c.change(*this, nb); });
    EXPECT_EQ(exportDiff(before, exportSystem()), c.diff);
    d.reset();
    freshDemo();
  }
}

// A registry this user may only read: the adapters still show, an OK that
// changes nothing in it says nothing, and one that does says once why the
// change was not stored.
TEST_F(SetupEndToEnd, ARegistryThisUserMayOnlyReadShowsTheAdaptersAndTellsAChangeOnce) {
  win32::registry::useMachineFolder();  // the machine's own file, not the in-memory registry
  ASSERT_NO_FATAL_FAILURE(machine_test::importDemoRegistry());
  win32::registry::detail::setWriteCheck([](const fs::path&) { return false; });
  win32::registry::useMachineFolder();  // opened again, as that user
  struct Writable {
    ~Writable() {
      win32::registry::detail::setWriteCheck(nullptr);
      win32::registry::useMachineFolder();
    }
  } writable;
  const std::string before = exportSystem();
  auto d = openMainDialog();
  ASSERT_EQ(d->grid()->model()->rows(), 3);
  EXPECT_EQ(cell(*d, 4, 3), "00:a0:3e:10:00:03");
  win32::ScriptedMessageBoxes boxes;
  setup(*d, 3, [](DConfigDlg&) {});
  EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
  setup(*d, 3, [&](DConfigDlg& nb) { typeInto(nb, DConfigDlg::CIP, IDC_I1577_IP, "10.3.0.9"); });
  ASSERT_EQ(boxes.shown().size(), 1u);
  const std::string& told = boxes.shown()[0].text;
  EXPECT_EQ(told.rfind("Registry Error On - ", 0), 0u) << told;
  EXPECT_EQ(told.substr(told.find('\n')), "\naccess is denied: this user may not change the registry");
  EXPECT_EQ(exportSystem(), before);
  EXPECT_NE(files().at("plconf").find("10.3.0.9"), std::string::npos);  // the file takes what it can
}
}  // namespace

namespace {
// plconf's text with one key's value replaced ("/Adapter0/VPI"), CR LF kept.
std::string withKey(const std::string& text, const std::string& wanted, const std::string& value) {
  std::string out;
  std::vector<std::string> path;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t start = line.find_first_not_of('\t');
    if (start != std::string::npos && line[start] == '[') {
      std::string name = line.substr(start + 1);
      if (!name.empty() && name.back() == '\r') name.pop_back();
      path.push_back(name);
    } else if (start != std::string::npos && line[start] == ']') {
      if (!path.empty()) path.pop_back();
    } else if (const std::size_t eq = line.find('='); start != std::string::npos && eq != std::string::npos) {
      std::string section;
      for (const std::string& p : path) section += "/" + p;
      const std::string key = line.substr(start, line.find_first_of("\t =", start) - start);
      if (section + "/" + key == wanted) line = line.substr(0, eq + 1) + " " + value + "\r";
    }
    out += line + "\n";
  }
  return out;
}

// Another writer (a second applet, a hand edit) changes plconf after this
// applet read it: an OK of another setting keeps that writer's values.
TEST_F(SetupEndToEnd, AnOkKeepsWhatAnotherWriterChangedSinceTheFileWasRead) {
  auto d = openMainDialog();
  const fs::path plconf = atm_ / "plconf";
  std::string text = files().at("plconf");
  text = withKey(text, "/Adapter0/VPI", "5");
  text = withKey(text, "/Adapter0/LEC0/ElanName", "handmade");
  ASSERT_EQ(keysOf(text).at("/Adapter0/VPI"), "5");
  ASSERT_EQ(keysOf(text).at("/Adapter0/LEC0/ElanName"), "handmade");
  std::ofstream(plconf, std::ios::binary) << text;
  const std::string before = keysOf(text).at("/Adapter0/RedundantLink0/RLAutoSwitch");
  setup(*d, 1, [&](DConfigDlg& nb) { click(nb, DConfigDlg::Physical, IDC_PHY_SWITCH_BACK); });
  const Keys after = keysOf(files().at("plconf"));
  EXPECT_NE(after.at("/Adapter0/RedundantLink0/RLAutoSwitch"), before);
  EXPECT_EQ(after.at("/Adapter0/VPI"), "5");
  EXPECT_EQ(after.at("/Adapter0/LEC0/ElanName"), "handmade");
}
}  // namespace

namespace {
// A name with characters beyond what plconf and the driver's record hold
// (8-bit Western European): those are refused as typed, with a Notice, and
// what OK sends and saves is what the field shows.
TEST_F(SetupFields, ANameKeepsOnlyCharactersTheFileAndTheDriverHold) {
  advancedSettingsFlag = 1;
  const struct {
    const char* name;
    DConfigDlg::Slot slot;
    int id;
    const char* key;
    std::function<std::string(const sim::Adapter&)> running;
  } fields[] = {
      {"LEC ELAN name", DConfigDlg::LEC, IDC_LECPG_ELAN_NAME, "/Adapter0/LEC0/ElanName",
       [](const sim::Adapter& a) { return a.lec[0].elan; }},
      {"LES ELAN name", DConfigDlg::LES, IDC_LES_NAME, "/Adapter0/LES0/ElanName",
       [](const sim::Adapter& a) { return a.les[0].elan; }},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    win32::ScriptedMessageBoxes boxes;
    auto d = openMainDialog();
    QString shown;
    setup(*d, 1, [&](DConfigDlg& nb) {
      auto* e = item<QLineEdit>(nb, f.slot, f.id);
      ASSERT_NE(e, nullptr);
      h.focus(e);
      e->selectAll();
      for (QChar c : QString::fromUtf8("Z\u00fcrich-\u20ac-\u0141\u00f3d\u017a-\u03a9")) {
        if (c.unicode() < 0x80)
          h.type(e, std::string(1, static_cast<char>(c.unicode())));
        else
          h.key(e, Qt::Key_unknown, Qt::NoModifier, QString(c));
      }
      shown = e->text();
    });
    int notices = 0;
    for (const win32::ShownBox& b : boxes.shown()) notices += b.caption == "Notice";
    EXPECT_GT(notices, 0);
    for (QChar c : shown) EXPECT_LE(c.unicode(), 0xFF) << shown.toStdString();
    const std::string held = shown.toLatin1().toStdString();
    EXPECT_EQ(held, "Z\xfcrich--\xf3" "d-");
    EXPECT_EQ(keysOf(files().at("plconf")).at(f.key), held);
    EXPECT_EQ(driver_->withModel([&](sim::Model& m) { return f.running(m.adapters[0]); }), held);
    d.reset();
    freshDemo();
  }
}
}  // namespace

namespace {
// "Use 'Well Known Address'" on a configuration server that already has
// it: nothing differs, so nothing is sent, and the file keeps its digits.
TEST_F(SetupEndToEnd, TheWellKnownAddressIsSavedInTheFilesOwnCase) {
  advancedSettingsFlag = 1;
  auto d = openMainDialog();
  const std::string before = files().at("plconf");
  ASSERT_EQ(keysOf(before).at("/Adapter0/LECS0/AtmEsiSel"), "00a03e00000100");
  requests();
  setup(*d, 1, [&](DConfigDlg& nb) { click(nb, DConfigDlg::LECS, IDC_LECS_WELL_KNOWN); });
  EXPECT_EQ(requests(), std::vector<std::string>{});
  EXPECT_EQ(keysOf(files().at("plconf")).at("/Adapter0/LECS0/AtmEsiSel"), "00a03e00000100");
  EXPECT_EQ(keysOf(files().at("plconf")).at("/Adapter0/LECS0/AtmPrefix"), "47007900000000000000000000");
}
}  // namespace


namespace {
// The changes the user makes outside Setup's OK, each refused by the driver
// or the registry, or never delivered: the user is told, and neither the
// driver, nor the registry, nor the file, nor the window shows the change
// as made. Global's debugging switches go through the main dialog's Global
// button; the LES page's mappings through its Delete.
class ChangesRefused : public SetupEndToEnd {
 public:
  using SetupEndToEnd::files;
  using SetupEndToEnd::setup;
  // The main dialog's Global run with script on the notebook, then OK.
  void global(DMainDlg& d, const std::function<void(DGlobalDlg&)>& script, bool ok = true) {
    runFromMain<DGlobalDlg>(d, IDC_MAIN_GLOBAL, script, ok);
  }
  // The three debugging boxes as a new Global run shows them.
  std::vector<bool> switchesShown(DMainDlg& d) {
    std::vector<bool> out;
    global(
        d,
        [&](DGlobalDlg& nb) {
          for (const GlobalDebugSwitch& s : kGlobalDebugSwitches)
            out.push_back(qobject_cast<QCheckBox*>(Harness::find(nb.debugPage(), s.id))->isChecked());
        },
        false);
    return out;
  }
  // The three switches as the registry holds them (debugAPI, debugUME, debugQ93B).
  static std::vector<DWORD> switchesSaved() {
    const auto values = registryValues("SYSTEM\\CurrentControlSet\\Services\\Qsig\\Parameters");
    std::vector<DWORD> out;
    for (const char* name : {"debugAPI", "debugUME", "debugQ93B"}) {
      DWORD v = 0xFFFFFFFF;
      if (values.count(name) && values.at(name).size() == sizeof v) std::memcpy(&v, values.at(name).data(), sizeof v);
      out.push_back(v);
    }
    return out;
  }
  std::array<std::uint8_t, 3> traceRun() {
    return driver_->withModel([](sim::Model& m) { return m.adapters[0].sig.trace; });
  }
  bool driverMaps(const sim::Mac& esi) {
    return driver_->withModel([&](sim::Model& m) {
      for (const auto& map : m.adapters[0].lecs.mappings)
        if (std::equal(esi.begin(), esi.end(), map.esi.begin())) return true;
      return false;
    });
  }
  // The registry's switches off, as the demo seeds them.
  static void resetSwitches() {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Qsig\\Parameters", 0,
                            KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const DWORD zero = 0;
    for (const char* name : {"debugAPI", "debugUME", "debugQ93B"})
      RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
    RegCloseKey(key);
  }
  void arm(dai_kind kind, bool lost, int count = 1) {
    sim::Fault f;
    f.prim = kind.prim;
    f.type = kind.type;
    f.count = count;
    f.failCall = lost;
    f.status = DAI_LECS_REQUEST_ERROR;
    driver_->addFault(f);
  }
  // The LES page's Delete on its first line, the question answered Cancel;
  // answers the list's lines afterwards.
  std::vector<std::string> deleteFirstMapping(DConfigDlg& nb) {
    nb.selectPage(nb.page(DConfigDlg::LES));
    auto* list = item<QListWidget>(nb, DConfigDlg::LES, IDC_LES_CLIENTS);
    EXPECT_NE(list, nullptr);
    if (!list) return {};
    list->setCurrentRow(0);
    boxes_->answer(IDCANCEL);
    click(nb, DConfigDlg::LES, IDC_LES_DELETE);
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
  }
};

TEST_F(ChangesRefused, EachIsToldAndNeitherSavedNorShownAsDone) {
  advancedSettingsFlag = 1;
  // The machine folder's own registry, which another program can lock.
  win32::registry::useMachineFolder();
  ASSERT_NO_FATAL_FAILURE(machine_test::importDemoRegistry());
  win32::ScriptedMessageBoxes boxes;
  boxes_ = &boxes;
  const sim::Mac firstClient{0x00, 0xa0, 0x3e, 0x10, 0x00, 0x01};
  const std::string firstLine = "00:a0:3e:10:00:01-00";
  const std::vector<DWORD> off{0, 0, 0};
  auto clickAll = [this](DGlobalDlg& nb) {
    for (const GlobalDebugSwitch& s : kGlobalDebugSwitches) h.clickId(nb.debugPage()->widget(), s.id);
  };
  auto clickApi = [this](DGlobalDlg& nb) { h.clickId(nb.debugPage()->widget(), IDC_GLOBAL_DEBUG_API); };
  std::vector<std::string> listAfter;
  struct Row {
    const char* name;
    std::function<void(ChangesRefused&, DMainDlg&)> act;
    std::vector<std::string> told;  // each in one box of this row
    std::function<void(ChangesRefused&, DMainDlg&)> check;
  };
  // The LES page's Delete of the first static mapping, the question
  // answered Cancel: the driver, the list and the file keep the mapping.
  auto lesDelete = [&](const char* name, bool lost) {
    return Row{name,
               [&, lost](ChangesRefused& t, DMainDlg& d) {
                 t.setup(d, 1, [&](DConfigDlg& nb) {
                   t.arm(LECS_DEL_ADDR, lost);
                   listAfter = t.deleteFirstMapping(nb);
                 });
               },
               {"Unable to Dynamically Delete " + firstLine + "\nDo you still want to modify Static Configuration?"},
               [&](ChangesRefused& t, DMainDlg&) {
                 EXPECT_TRUE(t.driverMaps(firstClient));
                 ASSERT_FALSE(listAfter.empty());
                 EXPECT_EQ(listAfter[0].find(firstLine), 0u) << listAfter[0];
                 EXPECT_NE(t.files().at("lesconf0.0").find("00a03e100001/00"), std::string::npos);
               }};
  };
  const Row rows[] = {
      {"1 Global: every debugging switch refused",
       [&](ChangesRefused& t, DMainDlg& d) {
         t.arm(DaiSigDbgTrace, false, 3);
         t.global(d, clickAll);
       },
       {"API (DaiSigDbgTrace): refused by the driver, status 138",
        "Signalling (DaiSigDbgTrace): refused by the driver, status 138",
        "ILMI (DaiSigDbgTrace): refused by the driver, status 138"},
       [&](ChangesRefused& t, DMainDlg& d) {
         EXPECT_EQ(t.traceRun(), (std::array<std::uint8_t, 3>{0, 0, 0}));
         EXPECT_EQ(switchesSaved(), off);
         EXPECT_EQ(t.switchesShown(d), (std::vector<bool>{false, false, false}));
       }},
      {"2 Global: the API switch never delivered",
       [&](ChangesRefused& t, DMainDlg& d) {
         t.arm(DaiSigDbgTrace, true);
         t.global(d, clickApi);
       },
       {"API (DaiSigDbgTrace): not delivered to the driver"},
       [&](ChangesRefused& t, DMainDlg& d) {
         EXPECT_EQ(t.traceRun(), (std::array<std::uint8_t, 3>{0, 4, 0}));  // the last one taken
         EXPECT_EQ(switchesSaved(), off);
         EXPECT_EQ(t.switchesShown(d), (std::vector<bool>{false, false, false}));
       }},
      {"3 Global: the API switch taken, the registry locked",
       [&](ChangesRefused& t, DMainDlg& d) {
         win32::registry::detail::setBusyTimeout(50);
         win32::registry::useMachineFolder();
         sqlite3* other = nullptr;
         ASSERT_EQ(sqlite3_open((win32::machineRoot() / "registry.db").c_str(), &other), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
         testing::internal::CaptureStderr();
         t.global(d, clickApi);
         testing::internal::GetCapturedStderr();
         sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
         sqlite3_close(other);
         win32::registry::detail::setBusyTimeout(15000);
         win32::registry::useMachineFolder();
       },
       {"Registry Error On - debugAPI\n" + (win32::machineRoot() / "registry.db").string() +
        ": another program kept it locked too long"},
       [&](ChangesRefused& t, DMainDlg& d) {
         EXPECT_EQ(t.traceRun(), (std::array<std::uint8_t, 3>{0, 4, 0}));
         EXPECT_EQ(switchesSaved(), off);
         EXPECT_EQ(t.switchesShown(d), (std::vector<bool>{true, false, false}));  // as the driver runs them
       }},
      lesDelete("4 LES page: a mapping's delete refused, kept", false),
      lesDelete("5 LES page: a mapping's delete never delivered, kept", true),
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    resetSwitches();
    listAfter.clear();
    auto d = openMainDialog();
    const std::size_t before = boxes.shown().size();
    r.act(*this, *d);
    EXPECT_TRUE(sim_test::faultsSpent(*driver_));
    std::vector<win32::ShownBox> shown(boxes.shown().begin() + static_cast<long>(before), boxes.shown().end());
    for (const std::string& line : r.told) {
      int in = 0;
      for (const win32::ShownBox& b : shown) in += b.text.find(line) != std::string::npos;
      std::string texts;
      for (const win32::ShownBox& b : shown) texts += "[" + b.caption + "] " + b.text + "\n";
      EXPECT_EQ(in, 1) << line << "\nshown:\n" << texts;
    }
    r.check(*this, *d);
    d.reset();
    freshDemo();
  }
  boxes_ = nullptr;
}

// Every save the Setup notebook leads to (OK's plconf and side files, and
// Cancel's rewrite of the lists already sent), on a disk that fails at a
// file's first write, in its middle or at its commit: every file of the
// folder keeps its old content whole, no temporary is left, and the user
// is told once, with the cause.
TEST_F(SetupEndToEnd, ASaveTheDiskCannotHoldLeavesEveryFileWholeAndIsToldOnce) {
  advancedSettingsFlag = 1;
  win32::ScriptedMessageBoxes boxes;
  using machine_test::FullDiskFiles;
  const struct {
    const char* name;
    int row;
    bool ok;
    std::function<void(SetupEndToEnd&, DConfigDlg&)> change;
  } saves[] = {
      {"1 OK: an ELAN name and a bridged PVC", 1, true,
       [](SetupEndToEnd& t, DConfigDlg& nb) {
         t.typeInto(nb, DConfigDlg::LEC, IDC_LECPG_ELAN_NAME, "research");
         t.addPvc(nb, "00a03e300002", "121");
       }},
      {"2 OK: a VPI and a routed PVC", 3, true,
       [](SetupEndToEnd& t, DConfigDlg& nb) {
         t.typeInto(nb, DConfigDlg::Physical, IDC_PHY_VPI, "5");
         t.addRoutedPvc(nb, "10.3.1.50", "140");
       }},
      {"3 Cancel: a bridged PVC and an ELAN client sent", 1, false,
       [](SetupEndToEnd& t, DConfigDlg& nb) {
         t.addPvc(nb, "00a03e300002", "121");
         t.addClient(nb, "00a03e40000200");
       }},
  };
  for (const auto& s : saves) {
    for (auto where : {FullDiskFiles::atStart, FullDiskFiles::inMiddle, FullDiskFiles::atCommit}) {
      SCOPED_TRACE(std::string(s.name) + ", the disk failing at " + std::to_string(where));
      auto d = openMainDialog();
      const auto before = files();
      const std::size_t shown = boxes.shown().size();
      {
        FullDiskFiles full(where);
        setup(*d, s.row, [&](DConfigDlg& nb) { s.change(*this, nb); }, s.ok);
      }
      EXPECT_EQ(files(), before);
      for (const auto& e : fs::directory_iterator(atm_))
        EXPECT_EQ(e.path().filename().string().find('#'), std::string::npos) << e.path();
      int told = 0;
      std::string texts;
      for (std::size_t i = shown; i < boxes.shown().size(); ++i) {
        const std::string& text = boxes.shown()[i].text;
        texts += text + "\n";
        told += text.rfind("Unable to save C:\\WINNT\\system32\\drivers\\etc\\atm\\", 0) == 0 &&
                text.find(std::strerror(ENOSPC)) != std::string::npos;
      }
      EXPECT_EQ(told, 1) << texts;
      d.reset();
      freshDemo();
    }
  }
}
}  // namespace
