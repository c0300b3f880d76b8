// The apply step after Setup against the simulated driver's demo adapters,
// in-process, with the real registry of a temporary machine folder seeded
// from machine/demo.reg and the configuration file on its C: drive: which
// requests each kind of change sends, in order, when a reboot is needed,
// the driver-less path, the writes after it and the Cancel path.
#include "applet/driver/apply_step.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dai/dai_records.h"
#include "applet/base/applet_log.h"
#include "applet/config/apps_sect.h"
#include "applet/shell/main_dlg.h"
#include "applet/tests/machine_testing.h"
#include "platform/kit/app.h"
#include "platform/kit/harness.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "platform/win32/reg/regfile.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_store.h"
#include "sim/clock.h"
#include "sim/driver.h"
#include "sim/scenario.h"

namespace {
namespace fs = std::filesystem;

// A bridged PVC whose MAC has only its first two bytes and its last byte set, with Encap 1 and an
// optional default flag.
AtmBridgedPvc bridgedPvc(std::uint16_t vc, std::uint8_t lastMacByte, bool isDefault = false) {
  AtmBridgedPvc p;
  p.VC = vc;
  p.Addr.bytes[0] = 0x00;
  p.Addr.bytes[1] = 0xa0;
  p.Addr.bytes[5] = lastMacByte;
  p.Encap = 1;
  p.Default = isDefault ? 1 : 0;
  return p;
}

AtmRoutedPvc routedPvc(std::uint16_t vc, const char* ip) {
  AtmRoutedPvc p;
  p.VC = vc;
  p.Addr.parse(ip);
  p.Encap = 1;
  return p;
}

// ESIs differ only in their last byte, so a test can tell mappings apart through esi_sel[5].
esiSelector esi(std::uint8_t last) {
  esiSelector e;
  e.bytes[0] = 0x00;
  e.bytes[1] = 0xa0;
  e.bytes[5] = last;
  return e;
}

class ApplyStepTest : public ::testing::Test {
 protected:
  // clock_ is declared before driver_, so it already exists when the driver is built on it.
  ApplyStepTest() : driver_{clock_, sim::demoScenario(), [] { return std::vector<std::string>{}; }} {}

  void SetUp() override {
    machine_.emplace("pelora-apply");
    // Seeds the temporary machine's registry with the demo content; a failed import stops the test
    // here.
    ASSERT_NO_FATAL_FAILURE(machine_test::importDemoRegistry());
    atmDir_ = machine_test::atmFolder();
    // Registers driver_ as the kr7140 device, so device requests from the applet reach the
    // simulator in-process.
    plugDriver();
    appletLog.attach(&log_);

    // Adapter 0's two clients as the demo driver runs them, the first with
    // a PVC; a server and the classical-IP client with their side files.
    put("plconf",
        "[Adapter0\n"
        "\t[LEC0\n\t\tEnabled = 1\n\t\tElanName = engineering\n\t\tPvcConfFile = eng.pvc\n\t]\n"
        "\t[LEC1\n\t\tEnabled = 1\n\t\tElanName = sales\n\t]\n"
        "\t[LES4\n\t\tElanTbl = eng.les\n\t]\n"
        "\t[IP15770\n\t\tPvcConfFile = routes.pvc\n\t]\n"
        "]\n");
    put("eng.pvc", "[PVC\n\tVC = 120\n\tAddr = 00a000000031\n\tEncap = 1\n]\n");

    model_ = std::make_unique<AtmDevices>();
    working_ = std::make_unique<XferBuffers>();
    snapshot_ = std::make_unique<XferBuffers>();
    reg_ = std::make_unique<DriverRegEdit>(nullptr, false, *model_);
    pdf_ = std::make_unique<DriverPdfEdit>(nullptr, false, *model_);
    // Reads the files and then the registry into model_. The asserts pin the demo state the tests
    // build on: two clients, both enabled, the first with one PVC.
    pdf_->ReadPdf();
    reg_->ReadRegistry();
    ASSERT_EQ(model_->clientCount[0], 2);
    ASSERT_EQ(model_->lec[0][0].enabled, 1);
    ASSERT_EQ(model_->lec[0][0].pvcs.entries(), 1u);
    ASSERT_EQ(model_->lec[0][1].enabled, 1);
    // Drops the requests and log lines that reading produced, so each test sees only its own.
    driver_.clearJournal();
    log_.str("");
  }

  void TearDown() override {
    // Tears down in reverse order: the editors are destroyed before the machine folder they read.
    appletLog.detach();
    unplugDriver();
    pdf_.reset();
    reg_.reset();
    machine_.reset();
  }

  void plugDriver() {
    win32::registerDevice("kr7140", [this](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                                           std::vector<std::uint8_t>& out) {
      return driver_.request(code, in, outSize, out);
    });
  }
  void unplugDriver() { win32::registerDevice("kr7140", {}); }

  // What the main dialog does before the notebook opens: its own snapshot,
  // taken of this test's model.
  void snapshot(int a) {
    // The harness and a zApp must exist before DMainDlg can be built.
    kit::test::Harness::instance();
    zApp app(nullptr, nullptr, "control", 5);
    zApp::setInstance(&app);
    appletLog.detach();  // the dialog's start-up lines are not the step's
    {
      // The inner scope destroys the dialog before the app instance is cleared.
      DMainDlg main(nullptr);  // loads the machine into atmDevices
      // Replaces the model the dialog loaded with the test's own, so the snapshot is taken of
      // model_.
      atmDevices = *model_;
      main.snapshotAdapter(a);
    }
    appletLog.attach(&log_);
    zApp::setInstance(nullptr);
    driver_.clearJournal();  // nor are its requests
    *working_ = xferBuffers;
    *snapshot_ = xferSnapshot;
  }

  int apply(int a, bool deviceOpen = true) {
    // Each apply starts with an empty journal, so requests() shows only what this step sent.
    driver_.clearJournal();
    // The step gets the model, both buffers, the reboot flag, whether the device is open, the
    // presence table and a callback that counts refreshes.
    ApplyStep step({*model_, *working_, *snapshot_, reboot_, deviceOpen, present_, nullptr,
                    [this] { ++refreshes_; }});
    return step.applyAdapter(a);
  }

  // The records the driver received: "NAME link/unit".
  std::vector<std::string> requests() const {
    std::vector<std::string> out;
    // Keeps only the records sent to kr7140.
    for (const sim::JournalEntry& e : sentRecords()) {
      const auto& h = header(e);
      // The header's primitive and type name the request; a kind that configRequestName does not
      // know shows as "?".
      const char* name = machine_test::configRequestName(dai_kind{h.primitive, h.type});
      if (!name) name = "?";
      out.push_back(std::string(name) + " " + std::to_string(h.link) + "/" + std::to_string(h.unit));
    }
    return out;
  }
  std::vector<sim::JournalEntry> sentRecords() const {
    std::vector<sim::JournalEntry> out;
    for (sim::JournalEntry& e : driver_.journal())
      if (e.device == "kr7140") out.push_back(std::move(e));
    return out;
  }
  static const req_param_t& header(const sim::JournalEntry& e) {
    // Every record starts with its req_param_t header.
    return *reinterpret_cast<const req_param_t*>(e.in.data());
  }
  template <class Body>
  static Body body(const sim::JournalEntry& e, std::size_t headerSize = sizeof(req_param_t)) {
    Body b{};
    std::memcpy(&b, e.in.data() + headerSize, sizeof b);
    return b;
  }
  std::string log() const { return log_.str(); }
  // A file of the configuration folder, lines ending in CR LF.
  void put(const char* name, const std::string& text) {
    std::string crlf;
    for (char c : text) {
      // Turns each LF into CR LF; binary mode stops any further translation.
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    std::ofstream(atmDir_ / name, std::ios::binary) << crlf;
  }
  std::string file(const char* name) const {
    std::ifstream in(atmDir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  using V = std::vector<std::string>;

  std::optional<machine_test::TempMachine> machine_;
  fs::path atmDir_;
  sim::SteppedClock clock_;
  sim::Driver driver_;
  std::unique_ptr<AtmDevices> model_;
  std::unique_ptr<XferBuffers> working_, snapshot_;
  std::unique_ptr<DriverRegEdit> reg_;
  std::unique_ptr<DriverPdfEdit> pdf_;
  // ApplyStep sets this flag; tests that apply more than once clear it between passes.
  std::uint8_t reboot_ = 0;
  // Adapters 0 to 2 are present; the rest of the table is absent.
  std::uint8_t present_[MAX_ADAPTERS] = {1, 1, 1, 0, 0, 0, 0, 0};
  int refreshes_ = 0;
  std::stringbuf log_;
  // Records message boxes instead of showing them, so their text, caption and flags can be
  // checked.
  win32::ScriptedMessageBoxes boxes_;
};

// ------------------------------------------------------------ nothing, VPI

TEST_F(ApplyStepTest, NothingChangedSendsNothing) {
  // Right after the snapshot, the working buffers equal the model, so no part differs.
  snapshot(0);
  EXPECT_EQ(apply(0), 0);
  EXPECT_EQ(requests(), V{});
  EXPECT_EQ(reboot_, 0);
  EXPECT_EQ(refreshes_, 0);
  EXPECT_TRUE(boxes_.shown().empty());
  // No "changed" line means the step compared every part as unchanged.
  EXPECT_EQ(log().find("changed"), std::string::npos) << log();
}

TEST_F(ApplyStepTest, OnlyTheVpiSendsOneSetVpiAndNeedsAReboot) {
  snapshot(0);
  working_->phy.vpi = 5;
  EXPECT_EQ(apply(0), 0);
  ASSERT_EQ(requests(), V{"SET_VPI 0/0"});
  // The body is the new VPI as a 32-bit value.
  EXPECT_EQ(body<std::uint32_t>(sentRecords()[0]), 5u);
  EXPECT_EQ(model_->phy[0].vpi, 5);
  // A VPI change needs a reboot and causes exactly one refresh.
  EXPECT_EQ(reboot_, 1);
  EXPECT_EQ(refreshes_, 1);
  EXPECT_TRUE(boxes_.shown().empty());
  EXPECT_NE(log().find("Physical data changed\nDAI: SET_VPI : 5\n"), std::string::npos) << log();
}

// ------------------------------------------------------------- signalling

TEST_F(ApplyStepTest, StaticPrefixOfAnActiveAdapterRestartsItsClients) {
  snapshot(0);
  working_->sig.prefixText = "47000579ffe1000000f21a3a01";
  apply(0);
  // Port configuration first, then every client disabled, then each one initialised again, the
  // first followed by the PVC add for its one PVC from eng.pvc.
  EXPECT_EQ(requests(), (V{"DaiSigPortCfg 0/0", "LEC_DISABLE 0/0", "LEC_DISABLE 0/1", "LEC_INIT 0/0",
                           "BRDG_PVCADD 0/0", "LEC_INIT 0/1"}));
  EXPECT_EQ(model_->sig[0].portCfg.ilmi.staticAddr.nmbStr[4], 0xff);
  EXPECT_EQ(snapshot_->lec[0].enabled, 0);  // marked changed for the client part
  EXPECT_EQ(reboot_, 0);
  const std::string text = log();
  EXPECT_NE(text.find("Signalling data changed\n  EnableIsDiff:0  OtherIsDiff:1\n"
                      "SIG:PORTCFG:DAI(0): SigPortCfg:  Rev:"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Lec0 data changed\n"), std::string::npos);
  EXPECT_NE(text.find("Lec1 data changed\n"), std::string::npos);
}

TEST_F(ApplyStepTest, SignallingSwitchedOffAloneSendsOnlyThePortDisable) {
  snapshot(0);
  working_->sig.enabled = 0;
  apply(0);
  ASSERT_EQ(requests(), V{"DaiSigPortDisableEnable 0/0"});
  // Signalling records carry SigDaiMsgHdr rather than req_param_t, hence the header size passed
  // here.
  const auto flag = body<sigPortDisEna_s>(sentRecords()[0], sizeof(SigDaiMsgHdr));
  EXPECT_EQ(flag.edflag, 2);
  EXPECT_EQ(flag.port, 0);
  EXPECT_EQ(model_->sig[0].enabled, 0);
  EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(ApplyStepTest, SignallingOffWithAnotherChangeSendsTheConfigurationThenTheDisable) {
  snapshot(0);
  working_->sig.enabled = 0;
  working_->sig.uniRevIndex = 2;
  apply(0);
  // The configuration goes before the disable; only this combined change shows the success box.
  EXPECT_EQ(requests(), (V{"DaiSigPortCfg 0/0", "DaiSigPortDisableEnable 0/0"}));
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "Signalling successfully changed!\n");
  EXPECT_EQ(boxes_.shown()[0].caption, "Information");
  EXPECT_EQ(boxes_.shown()[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);
  EXPECT_EQ(model_->sig[0].portCfg.q2931.uniRev, 4);
}

TEST_F(ApplyStepTest, ARefusedSignallingConfigurationLeavesTheClientsAlone) {
  snapshot(0);
  working_->sig.addressReg = 0;
  // The fault makes the driver refuse the signalling configuration request.
  driver_.addFault({DAI_PRIM_SIG_CFG, DaiSigPortCfg.type, 1, true, 0});
  apply(0);
  EXPECT_EQ(requests(), V{"DaiSigPortCfg 0/0"});
  EXPECT_NE(log().find("Signalling:Update Config - DAI returned error(-1).\n"), std::string::npos) << log();
  // After a refusal the clients are not marked changed, so no client request follows.
  EXPECT_EQ(snapshot_->lec[0].enabled, 1);
}

// ------------------------------------------------------ LAN Emulation Clients

TEST_F(ApplyStepTest, AChangedClientIsInitialisedWithAllItsPvcs) {
  // A default PVC, VC 121, goes ahead of the loaded VC 120, and defaultPvc points at it.
  model_->lec[0][0].pvcs.prepend(bridgedPvc(121, 0x32, true));
  model_->lec[0][0].defaultPvc = 0;
  snapshot(0);
  working_->lec[0].elanName = "research";
  working_->lec[0].enhancedVc = 1;
  apply(0);
  // The init, then the default PVC, then the other PVC, then the enhanced-VC setting.
  ASSERT_EQ(requests(), (V{"LEC_INIT 0/0", "BRDG_DFLT_PVCADD 0/0", "BRDG_PVCADD 0/0", "set_ENHANCED 0/0"}));
  const auto sent = sentRecords();
  EXPECT_STREQ(body<lec_req>(sent[0]).lan_name, "research");
  EXPECT_EQ(body<brdg_pvc_req>(sent[1]).VC, 121);
  EXPECT_EQ(body<brdg_pvc_req>(sent[2]).VC, 120);
  // The enhanced-VC body carries the new value, 1.
  EXPECT_EQ(body<std::uint32_t>(sent[3]), 1u);
  EXPECT_STREQ(model_->lec[0][0].elanName, "research");
  EXPECT_EQ(model_->lec[0][0].enhancedVc, 1);
}

TEST_F(ApplyStepTest, ClientsDisabledOrBeyondTheDriverCount) {
  // A third client is enabled in the model, but the driver reports only two (clientCount is 2).
  model_->lec[0][2].enabled = 1;
  snapshot(0);
  working_->lec[1].enabled = 0;
  working_->lec[2].elanName = "beyond the count";
  apply(0);
  // Only the client switched off is sent anything; the third lies beyond the count.
  EXPECT_EQ(requests(), V{"LEC_DISABLE 0/1"});
  EXPECT_EQ(model_->lec[0][1].enabled, 0);
  EXPECT_STREQ(model_->lec[0][2].elanName, "");  // neither stored nor sent
}

TEST_F(ApplyStepTest, ARefusedInitStillSendsThePvcs) {
  snapshot(0);
  working_->lec[0].l3Mtu = 1500;
  // Faults on both the init and the PVC add, to show that the first refusal does not stop the
  // second request.
  driver_.addFault({DAI_PRIM_LEC_CFG, LEC_INIT.type, 1, true, 0});
  driver_.addFault({DAI_PRIM_LEC_CFG, BRDG_PVCADD.type, 1, true, 0});
  apply(0);
  EXPECT_EQ(requests(), (V{"LEC_INIT 0/0", "BRDG_PVCADD 0/0"}));
  // Each refusal is logged under its own action.
  EXPECT_NE(log().find("LEC:Enable - DAI returned error(-1).\n"), std::string::npos) << log();
  EXPECT_NE(log().find("LEC:Add PVC - DAI returned error(-1).\n"), std::string::npos) << log();
}

// Once PVC-only in this run, a client leaves that mode only with a reboot,
// in the Setup that switches it and in every later one.
TEST_F(ApplyStepTest, LeavingPvcOnlyModeNeedsARebootForTheRestOfTheRun) {
  snapshot(0);
  working_->lec[1].pvcOnly = 1;
  apply(0);
  EXPECT_EQ(requests(), V{"LEC_INIT 0/1"});
  // Entering PVC-only mode sets the once-PVC-only flag for this client.
  EXPECT_EQ(model_->oncePvcOnly[0][1], 1);
  EXPECT_EQ(reboot_, 0);

  snapshot(0);
  working_->lec[1].pvcOnly = 0;
  apply(0);
  // Leaving the mode sends nothing and flags a reboot instead.
  EXPECT_EQ(requests(), V{});
  EXPECT_EQ(reboot_, 1);
  EXPECT_EQ(model_->lec[0][1].pvcOnly, 0);  // stored all the same
  EXPECT_NE(log().find("Lec1 data changed\nNT: NOT issuing LEC_INIT\n"), std::string::npos) << log();

  // A later Setup that changes the same client, now out of PVC-only mode in
  // the snapshot too, still sends it nothing: its once-PVC-only flag stays.
  reboot_ = 0;
  log_.str("");
  snapshot(0);
  ASSERT_EQ(snapshot_->lec[1].pvcOnly, 0);
  working_->lec[1].elanName = "sales-2";
  apply(0);
  EXPECT_EQ(requests(), V{});
  EXPECT_EQ(reboot_, 1);
  EXPECT_EQ(model_->oncePvcOnly[0][1], 1);
  EXPECT_STREQ(model_->lec[0][1].elanName, "sales-2");
  EXPECT_NE(log().find("Lec1 data changed\nNT: NOT issuing LEC_INIT\n"), std::string::npos) << log();
  // The client never in PVC-only mode is restarted as usual.
  snapshot(0);
  working_->lec[0].elanName = "engineering-2";
  apply(0);
  // Client 0 never had the flag, so it gets its init and PVC as usual.
  EXPECT_EQ(requests(), (V{"LEC_INIT 0/0", "BRDG_PVCADD 0/0"}));
  EXPECT_EQ(model_->oncePvcOnly[0][0], 0);
}

// ------------------------------------------- servers and configuration server

TEST_F(ApplyStepTest, ChangedServersAreRestartedOrStopped) {
  // Server 1 starts enabled, so switching it off in the working buffer is a change.
  model_->les[0][1].enabled = 1;
  snapshot(0);
  working_->les[0].enabled = 1;
  working_->les[0].elanName = "engineering";
  working_->les[1].enabled = 0;
  working_->les[2].clients.append(esi(9));  // lists alone are not compared
  apply(0);
  const auto sent = sentRecords();
  // Server 0 is disabled and then enabled with its new name, and server 1 is disabled; server 2
  // gets nothing.
  ASSERT_EQ(requests(), (V{"LES_DISABLE 0/0", "LES_ENABLE 0/0", "LES_DISABLE 0/1"}));
  EXPECT_STREQ(body<les_req>(sent[1]).elan_name, "engineering");
  EXPECT_NE(log().find("Les 0 data changed\nLES_DISABLE\n"), std::string::npos) << log();
  // The appended client is still stored in the model.
  EXPECT_EQ(model_->les[0][2].clients.entries(), 1u);
}

TEST_F(ApplyStepTest, AConfigurationServerEnabledAnewGetsEveryMapping) {
  // Servers 0 and 3 are enabled, with two client mappings and one.
  for (int j : {0, 3}) model_->les[0][j].enabled = 1;
  model_->les[0][0].clients.append(esi(1));
  model_->les[0][0].clients.append(esi(2));
  model_->les[0][3].clients.append(esi(3));
  snapshot(0);
  working_->lecs.enabled = 1;
  apply(0);
  // Disable, enable, go, then one SET_ADDR per mapping, in server order and then list order; the
  // unit carries the server index.
  ASSERT_EQ(requests(), (V{"LECS_DISABLE 0/0", "LECS_ENABLE 0/0", "LECS_GO 0/0", "LECS_SET_ADDR 0/0",
                           "LECS_SET_ADDR 0/0", "LECS_SET_ADDR 0/3"}));
  const auto sent = sentRecords();
  // Pairs of the ESI's last byte and the server index that each SET_ADDR should carry.
  const std::pair<std::uint8_t, std::uint32_t> expected[] = {{1, 0}, {2, 0}, {3, 3}};
  for (int k = 0; k < 3; ++k) {
    const auto entry = body<lecs_req>(sent[3 + k]);
    EXPECT_EQ(entry.esi_sel[5], expected[k].first) << k;
    EXPECT_EQ(entry.les_index, expected[k].second) << k;
  }
  EXPECT_EQ(model_->lecs[0].enabled, 1);
}

TEST_F(ApplyStepTest, AConfigurationServerSwitchedOffIsDisabled) {
  model_->lecs[0].enabled = 1;
  snapshot(0);
  working_->lecs.enabled = 0;
  apply(0);
  EXPECT_EQ(requests(), V{"LECS_DISABLE 0/0"});
}

// ----------------------------------------------------------- classical IP

TEST_F(ApplyStepTest, ClassicalIpIsInitialisedWithAllItsPvcsOrDisabled) {
  // Adapter 2's classical-IP client starts with VCs 90 and 91.
  model_->ip1577[2].pvcs.append(routedPvc(90, "10.3.1.1"));
  model_->ip1577[2].pvcs.append(routedPvc(91, "10.3.1.2"));
  snapshot(2);
  working_->ip1577.enabled = 1;
  working_->ip1577.pvcs.removeLast();  // the list alone reached the driver already
  apply(2);
  // The init is followed only by VC 90, the one PVC left in the working list.
  ASSERT_EQ(requests(), (V{"IPATM_INIT 2/0", "IPATM_PVCADD 2/0"}));
  EXPECT_EQ(body<ip_pvc_req>(sentRecords()[1]).VC, 90);
  EXPECT_NE(log().find("IP1577 data changed\nIPATM_INIT\n"), std::string::npos) << log();

  snapshot(2);
  working_->ip1577.enabled = 0;
  apply(2);
  // Switching the client off sends only the disable.
  EXPECT_EQ(requests(), V{"IPATM_DISABLE 2/0"});
}

// ---------------------------------------------------------- physical layer

TEST_F(ApplyStepTest, PhysicalChangesTheirRequestsAndMessages) {
  const std::string rl = "Redundant Link Configuration changed!\n";
  const std::string reboot = "\nYou must reboot for this change to take effect.";
  struct Case {
    const char* name;
    void (*change)(PhyXferBuffer&);
    V sent;
    std::string box;  // empty: none
    std::string caption;
  } cases[] = {
      {"1 framing", [](PhyXferBuffer& p) { p.framing = 1; }, {"SET_SUNI_FRAMING 0/0"}, "", ""},
      {"2 switch-back", [](PhyXferBuffer& p) { p.autoSwitchBack = 0; }, {"SET_RLS 0/0"}, "", ""},
      {"3 to backup", [](PhyXferBuffer& p) { p.boardType = 0; }, {}, rl + "Board Type changed to Backup." + reboot,
       "Configuration Change"},
      {"4 role and backup", [](PhyXferBuffer& p) { p.boardType = 0, p.backupAdapter = -1; }, {},
       rl + "Board Type changed to Backup." + reboot, "Configuration Change"},
      {"5 backup none", [](PhyXferBuffer& p) { p.backupAdapter = -1; }, {},
       rl + "Backup Board changed to `None'." + reboot, "Configuration Change"},
      {"6 backup 3", [](PhyXferBuffer& p) { p.backupAdapter = 2; }, {},
       rl + "Backup Board changed to Adapter 3." + reboot, "Configuration Change"},
      {"7 MAC", [](PhyXferBuffer& p) { p.newMac.bytes[5] = 0x77; }, {"SET_BRDS_MACADDR 0/0"},
       "Changes to the board MAC Address will not take effect until after a system reboot.", "Needs Reboot"},
      {"8 interrupt", [](PhyXferBuffer& p) { p.interruptNumber = 11; }, {}, "", ""},
  };
  // Adapter 0 starts as a primary with backup 1 and switch-back on, so each case changes a known
  // role.
  model_->phy[0].boardType = 1;
  model_->phy[0].backupAdapter = 1;
  model_->phy[0].autoSwitchBack = 1;
  for (const Case& c : cases) {
    reboot_ = 0;
    refreshes_ = 0;
    const std::size_t boxesBefore = boxes_.shown().size();
    snapshot(0);
    c.change(working_->phy);
    apply(0);
    // apply stored the change in model_, which the next snapshot would otherwise carry forward.
    model_->phy[0].fromXfer(snapshot_->phy);  // the next case starts from the same record
    EXPECT_EQ(requests(), c.sent) << c.name;
    // Every physical change flags a reboot, whether or not a request goes out.
    EXPECT_EQ(reboot_, 1) << c.name;
    EXPECT_EQ(refreshes_, 1) << c.name;
    const auto& shown = boxes_.shown();
    // The box count grows by one only when the case expects a box.
    const std::size_t expected = boxesBefore + (c.box.empty() ? 0 : 1);
    ASSERT_EQ(shown.size(), expected) << c.name;
    if (!c.box.empty()) {
      EXPECT_EQ(shown.back().text, c.box) << c.name;
      EXPECT_EQ(shown.back().caption, c.caption) << c.name;
    }
  }
}

TEST_F(ApplyStepTest, TheFactoryMacIsAskedForWithZeros) {
  // A nonzero MAC byte, so an all-zero request can only mean the factory address.
  model_->phy[0].macAddr.bytes[5] = 0x55;
  snapshot(0);
  working_->phy.useFactoryMac = 1;
  apply(0);
  ASSERT_EQ(requests(), V{"SET_BRDS_MACADDR 0/0"});
  const auto mac = body<brds_macaddr>(sentRecords()[0]);
  for (std::uint8_t b : mac.mac) EXPECT_EQ(b, 0);
}

TEST_F(ApplyStepTest, ABoardWithoutChipTypeOrNotPresentGetsNoRequest) {
  // With chip type 0, even a MAC change sends no request and shows no box.
  model_->phy[0].boardInfo.chip_type = 0;
  snapshot(0);
  working_->phy.newMac.bytes[5] = 0x77;
  apply(0);
  EXPECT_EQ(requests(), V{});
  EXPECT_TRUE(boxes_.shown().empty());
  // The reboot is still flagged although nothing was sent.
  EXPECT_EQ(reboot_, 1);

  reboot_ = 0;
  // Adapter 1 is absent, so its VPI and role changes send nothing.
  present_[1] = 0;
  snapshot(1);
  working_->phy.vpi = 3;
  working_->phy.boardType = 1;
  apply(1);
  EXPECT_EQ(requests(), V{});
  EXPECT_TRUE(boxes_.shown().empty());
  EXPECT_EQ(reboot_, 1);
  // The model stores the change all the same.
  EXPECT_EQ(model_->phy[1].vpi, 3);
}

// ------------------------------------------------------------- no driver

TEST_F(ApplyStepTest, WithoutTheDriverTheModelIsStillUpdated) {
  // With no device registered and deviceOpen false, the step can reach only the model.
  unplugDriver();
  model_->ip1577[0].enabled = 1;
  snapshot(0);
  working_->sig.prefixText = "47000579ffe1000000f21a3a01";
  working_->lec[0].elanName = "research";
  working_->les[0].enabled = 1;
  working_->lecs.enabled = 1;
  working_->ip1577.enabled = 0;
  working_->phy.vpi = 7;
  EXPECT_EQ(apply(0, false), -1);  // closing the handle that never opened
  EXPECT_EQ(requests(), V{});
  // Only signalling warns; every other part changes silently.
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text,
            "Signalling parameters changed!\nUnable to modify active Signalling,\n"
            "You will need to manually restart signalling.");
  EXPECT_EQ(boxes_.shown()[0].caption, "Configuration Change");
  EXPECT_EQ(reboot_, 1);
  // Every part was still stored.
  EXPECT_STREQ(model_->lec[0][0].elanName, "research");
  EXPECT_EQ(model_->les[0][0].enabled, 1);
  EXPECT_EQ(model_->lecs[0].enabled, 1);
  EXPECT_EQ(model_->ip1577[0].enabled, 0);
  EXPECT_EQ(model_->phy[0].vpi, 7);
}

// ------------------------------------------------------ after Setup, Cancel

TEST_F(ApplyStepTest, AfterApplyTheRegistryAndTheFileAreWritten) {
  snapshot(0);
  working_->phy.framing = 1;
  working_->lec[0].elanName = "research";
  apply(0);
  log_.str("");
  // The log order shows the registry written first, then adapter 0's link to plconf, then the
  // interrupts.
  writeAfterApply(0, *reg_, *pdf_);
  EXPECT_FALSE(pdf_->sectionOpen());
  const std::string text = log();
  const std::size_t r = text.find(" w> calling WriteRegistry().\n");
  const std::size_t l = text.find(" w> WriteLink(0) to plconf\n");
  const std::size_t i = text.find(" w> Writing Interrupt(s) to registry\n");
  ASSERT_NE(r, std::string::npos) << text;
  EXPECT_LT(r, l);
  EXPECT_LT(l, i);
  EXPECT_NE(i, std::string::npos);
  // plconf carries the new ELAN name, and the side file still lists PVC 120.
  EXPECT_NE(file("plconf").find("research"), std::string::npos);
  EXPECT_NE(file(model_->lec[0][0].pvcFile).find("120"), std::string::npos);

  HKEY key = nullptr;
  // The framing change lands in the registry as SUNIMode 1.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Kr7140si1\\Parameters", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD mode = 0, size = sizeof mode;
  EXPECT_EQ(RegQueryValueExA(key, "SUNIMode", nullptr, nullptr, reinterpret_cast<BYTE*>(&mode), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(mode, 1u);
}

// plconf and each kind of side file, their writes failing at the start, in
// the middle and at the commit: every file keeps its old content whole and
// one box names the first file and the cause.
TEST_F(ApplyStepTest, ASaveThatCannotBeWrittenLeavesEveryFileWholeAndIsToldOnce) {
  put("routes.pvc", "[PVC\n\tVC = 90\n\tAddr = 10.3.1.7\n\tEncap = 1\n]\n");
  put("eng.les", "00a03e000001/00\n");
  std::string pvcs;  // the existing list, long enough that a write fails mid-record
  // Twenty-three PVC records, following the comment above.
  for (int k = 0; k < 23; ++k)
    pvcs += "[PVC\n\tVC = " + std::to_string(200 + k) + "\n\tAddr = 00a0000000" + std::to_string(10 + k) +
            "\n\tEncap = 1\n]\n";
  put("eng.pvc", pvcs);
  const char* const names[] = {"plconf", "eng.pvc", "routes.pvc", "eng.les"};
  using machine_test::FullDiskFiles;
  for (auto where : {FullDiskFiles::atStart, FullDiskFiles::inMiddle, FullDiskFiles::atCommit}) {
    SCOPED_TRACE(where);
    *model_ = AtmDevices{};
    reg_ = std::make_unique<DriverRegEdit>(nullptr, false, *model_);
    pdf_->ReadPdf();
    reg_->ReadRegistry();
    ASSERT_EQ(model_->lec[0][0].pvcs.entries(), 23u);
    ASSERT_EQ(model_->ip1577[0].pvcs.entries(), 1u);
    ASSERT_EQ(model_->les[0][4].clients.entries(), 1u);
    std::map<std::string, std::string> before;
    for (const char* n : names) before[n] = file(n);
    // A change to every list and to plconf itself.
    std::strcpy(model_->lec[0][0].elanName, "research");
    model_->lec[0][0].pvcs.append(bridgedPvc(250, 0x40));
    model_->ip1577[0].pvcs.append(routedPvc(95, "10.3.1.9"));
    model_->les[0][4].clients.append(esi(4));
    const std::size_t shown = boxes_.shown().size();
    {
      // The scope ends the full-disk condition before the files are compared.
      FullDiskFiles full(where);
      writeAfterApply(0, *reg_, *pdf_);
    }
    for (const char* n : names) EXPECT_EQ(file(n), before[n]) << n;
    for (const auto& e : fs::directory_iterator(atmDir_))
      EXPECT_EQ(e.path().filename().string().find('#'), std::string::npos) << e.path();  // no temporary left
    // Exactly one box per failed save, however many files failed.
    ASSERT_EQ(boxes_.shown().size(), shown + 1);
    const std::string& text = boxes_.shown().back().text;
    EXPECT_EQ(text.rfind("Unable to save C:\\WINNT\\system32\\drivers\\etc\\atm\\", 0), 0u) << text;
    // The box names the cause with the standard text for ENOSPC.
    EXPECT_NE(text.find(std::strerror(ENOSPC)), std::string::npos) << text;
  }
}

// A reader of plconf at any moment of a save (here at each write the save
// makes) finds it as it was before the save or as the save leaves it,
// never with part of the adapter's changes.
struct PlconfReader {
  // Static members, because setWrite takes a plain function pointer with no state of its own.
  static inline fs::path file;
  static inline std::set<std::string> seen;
  // Matches fwrite: it records plconf as it stands just before each write, then performs the
  // write.
  static std::size_t write(const void* data, std::size_t size, std::size_t count, std::FILE* f) {
    std::ifstream in(file, std::ios::binary);
    seen.insert(std::string(std::istreambuf_iterator<char>(in), {}));
    return std::fwrite(data, size, count, f);
  }
};

TEST_F(ApplyStepTest, AReaderDuringASaveSeesTheAdapterBeforeOrAfterIt) {
  const std::string before = file("plconf");
  model_->phy[0].vpi = 4;
  std::strcpy(model_->lec[0][0].elanName, "research");
  model_->lec[0][0].pvcs.append(bridgedPvc(250, 0x40));
  PlconfReader::file = atmDir_ / "plconf";
  PlconfReader::seen.clear();
  // Routes every write of the section layer through the reader.
  sect_io::setWrite(PlconfReader::write);
  writeAfterApply(0, *reg_, *pdf_);
  // Restores the default writer, so later tests are not affected.
  sect_io::setWrite(nullptr);
  const std::string after = file("plconf");
  ASSERT_NE(after.find("research"), std::string::npos);
  // At least one write was seen; without one, the check below would prove nothing.
  EXPECT_GT(PlconfReader::seen.size(), 0u);
  for (const std::string& seen : PlconfReader::seen) EXPECT_TRUE(seen == before || seen == after) << seen;
  for (const auto& e : fs::directory_iterator(atmDir_))
    EXPECT_EQ(e.path().filename().string().find('#'), std::string::npos) << e.path();  // no copy left
}

// Another program holds the registry locked through a whole save: the save
// waits for it once, the user is told once with that cause, and the values
// after the first are not tried.
TEST_F(ApplyStepTest, ARegistryLockedThroughASaveIsWaitedForAndToldOnce) {
  // A short busy timeout, so the wait on the lock ends quickly; the usual value is restored after
  // the save.
  win32::registry::detail::setBusyTimeout(50);
  win32::registry::useMachineFolder();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((win32::machineRoot() / "registry.db").c_str(), &other), SQLITE_OK);
  // A second connection holds an exclusive transaction on the registry database for the whole
  // save.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  DriverRegEdit reg(nullptr, true, *model_);
  const std::size_t shown = boxes_.shown().size();
  // Registry failures are reported on stderr, which the test captures to count them.
  testing::internal::CaptureStderr();
  writeAfterApply(0, reg, *pdf_);
  const std::string said = testing::internal::GetCapturedStderr();
  // Rolling back releases the lock before the settings are restored.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  win32::registry::detail::setBusyTimeout(15000);
  win32::registry::useMachineFolder();

  std::size_t failures = 0;
  // Counts "registry: " lines; one means the values after the first were not tried.
  for (std::size_t at = said.find("registry: "); at != std::string::npos; at = said.find("registry: ", at + 1))
    ++failures;
  EXPECT_EQ(failures, 1u) << said;
  ASSERT_EQ(boxes_.shown().size(), shown + 1);
  EXPECT_EQ(boxes_.shown().back().text.rfind("Registry Error On - ", 0), 0u);
  EXPECT_NE(boxes_.shown().back().text.find("another program kept it locked too long"), std::string::npos)
      << boxes_.shown().back().text;
}

TEST_F(ApplyStepTest, CancelKeepsTheListsAndRewritesTheirSideFiles) {
  // The model's list is reset to VC 120 and then VC 121, with the second as default.
  model_->lec[0][0].pvcs.clear();
  model_->lec[0][0].pvcs.append(bridgedPvc(120, 0x31));
  model_->lec[0][0].pvcs.append(bridgedPvc(121, 0x32, true));
  model_->lec[0][0].defaultPvc = 1;
  snapshot(0);
  // What the pages did at once: the first PVC deleted (the default moves
  // up), a routed PVC and an ELAN client added; and a name that is dropped.
  working_->lec[0].pvcs.removeFirst();
  // Deleting the first entry moves the default from index 1 to 0.
  working_->lec[0].defaultPvc = 0;
  working_->lec[0].elanName = "dropped";
  working_->ip1577.pvcs.append(routedPvc(95, "10.3.1.9"));
  working_->les[4].clients.append(esi(4));
  working_->phy.vpi = 9;

  // Keeps the list changes the pages made at once, copies them into the model and rewrites their
  // side files without sending anything.
  keepImmediateChanges(0, *model_, *working_, pdf_.get());
  EXPECT_EQ(requests(), V{});
  const AtmLEC& lec = model_->lec[0][0];
  ASSERT_EQ(lec.pvcs.entries(), 1u);
  EXPECT_EQ(lec.pvcs.at(0).VC, 121);
  EXPECT_EQ(lec.defaultPvc, 0);
  // The name change is dropped, as is the VPI below.
  EXPECT_STREQ(lec.elanName, "engineering");
  EXPECT_EQ(model_->ip1577[0].pvcs.entries(), 1u);
  EXPECT_EQ(model_->les[0][4].clients.entries(), 1u);
  EXPECT_EQ(model_->phy[0].vpi, 0);
  EXPECT_EQ(reboot_, 0);

  // The side files are rewritten in this order: routed PVCs, bridged PVCs, mapped clients.
  EXPECT_NE(log().find(" w> WriteRoutedPVCs(0) to plconf\n w> WriteBridgedPVCs(0) to plconf\n"
                       " w> WriteMappedClients(0) to plconf\n"),
            std::string::npos)
      << log();
  const std::string pvcs = file(lec.pvcFile);
  EXPECT_NE(pvcs.find("121"), std::string::npos) << pvcs;
  // The deleted VC 120 is gone from the side file.
  EXPECT_EQ(pvcs.find("120"), std::string::npos) << pvcs;
  EXPECT_NE(file(model_->ip1577[0].pvcFile).find("95"), std::string::npos);
  EXPECT_FALSE(file(model_->les[0][4].clientTableFile).empty());

  // Without the file editor only the model keeps them.
  working_->lec[0].pvcs.clear();
  // With no file editor, only the model takes the emptied list.
  keepImmediateChanges(0, *model_, *working_, nullptr);
  EXPECT_TRUE(model_->lec[0][0].pvcs.isEmpty());
  // The side file still holds VC 121 from the earlier write.
  EXPECT_NE(file(lec.pvcFile).find("121"), std::string::npos);
}

}  // namespace
