// The LES page and its ELAN-client dialogs on the offscreen platform: the
// tab change storing the server left, the client list's static and joined
// lines, and the immediate mapping requests of Add, Delete and Insert over
// the simulated driver in-process, failing, or with no driver at all.
#include "applet/setup/les_pg.h"
#include "applet/setup/elan_name.h"

#include <QAbstractButton>
#include <QTabBar>

#include "dai/dai_records.h"
#include "applet/setup/elan_client_dlgs.h"
#include "applet/setup/lan_servers_ids.h"
#include "applet/setup/lan_servers_testing.h"
#include "applet/setup/setup_ids.h"
#include "platform/win32/msgbox.h"
#include "sim/faults_testing.h"

namespace {

// Each client differs only in its sixth byte and its selector, so its list text is predictable:
// client(0x11) shows as "00:20:48:0a:0b:11-01". line() only matches clients that keep the default
// selector 1.
esiSelector client(std::uint8_t last, std::uint8_t sel = 1) { return esiSelector{{0x00, 0x20, 0x48, 0x0a, 0x0b, last, sel}}; }
// Expected text of one client-list line: the ESI in colon hex, "-01", two spaces and the kind.
// Static mappings show as "PERM" and joined clients as "TEMP", so line(0x11, "PERM") gives
// "00:20:48:0a:0b:11-01  PERM".
std::string line(std::uint8_t last, const char* kind) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "00:20:48:0a:0b:%02x-01  %s", last, kind);
  return buf;
}

// One mapping request as the driver received it.
struct Mapping {
  // Only types 3 and 4 are kept by mappingsSent. In these tests Add sends 3 and Delete sends 4,
  // and an Insert sends a 4 and then a 3 for each client moved.
  std::uint16_t type;
  std::uint8_t unit;
  esiSelector client;
  std::uint32_t les;
  // The defaulted comparison lets whole vectors of requests be compared with EXPECT_EQ, in the
  // order the driver received them.
  bool operator==(const Mapping&) const = default;
};

class LesPageTest : public LanServersTest {
 protected:
  // A client list's entries (a member, as the fixture's own drop-down
  // entries would hide a free function of the name).
  static std::vector<esiSelector> entries(const EsiSelectorList& l) { return {l.begin(), l.end()}; }
  // Builds the LES page alone inside the given notebook, from the IDD_SETUP_LES resource.
  DConfigDlgLESPG* page(DConfigDlg& nb) { return addPage<DConfigDlgLESPG>(nb, IDD_SETUP_LES); }

  // The driver with an empty configuration-server table, and servers that
  // are enabled (a disabled one greys its buttons).
  void SetUp() override {
    LanServersTest::SetUp();
    // Tests that need a disabled server set its flag back to 0 after this, before the page is
    // built.
    for (LESXferBuffer& s : xferBuffers.les) s.enabled = 1;
  }
  // Without this, the simulated model's own table rows would show up in the client list and in the
  // Insert picker, so every driver row a test sees comes from driverHas.
  void plugEmptyDriver() {
    plugDriver();
    // withModel takes a callable that returns a value; the 0 carries no meaning here.
    driver_->withModel([](sim::Model& m) {
      m.adapters[0].lecs.mappings.clear();
      return 0;
    });
  }

  // A client the driver reports in its configuration-server table.
  void driverHas(const esiSelector& c, int les, std::uint8_t state) {
    // Rows are appended, so the table keeps the order of the driverHas calls, and the list shows
    // joined clients in that order. Seven bytes are copied: six of ESI and the selector. State 2
    // is a joined client, and state 1 is mapped but not joined.
    driver_->withModel([&](sim::Model& m) {
      sim::LecsMapping row;
      std::copy(c.bytes, c.bytes + 7, row.esi.begin());
      row.les = static_cast<std::uint8_t>(les);
      row.state = state;
      m.adapters[0].lecs.mappings.push_back(row);
      return 0;
    });
  }

  // Rebuilds the configuration-server requests from the driver's journal. Requests too short to
  // hold a header and a lecs_req body are skipped, and so is every other primitive and type.
  // memcpy reads the structures out of the raw byte vector, which need not be aligned for them.
  std::vector<Mapping> mappingsSent() {
    std::vector<Mapping> out;
    for (const sim::JournalEntry& e : driver_->journal()) {
      if (e.in.size() < sizeof(req_param_t) + sizeof(lecs_req)) continue;
      req_param_t hdr;
      std::memcpy(&hdr, e.in.data(), sizeof hdr);
      if (hdr.primitive != DAI_PRIM_LECS_CFG || (hdr.type != 3 && hdr.type != 4)) continue;
      lecs_req body;
      std::memcpy(&body, e.in.data() + sizeof hdr, sizeof body);
      Mapping m{hdr.type, hdr.unit, {}, body.les_index};
      std::memcpy(m.client.bytes, body.esi_sel, 7);
      out.push_back(m);
    }
    return out;
  }

  // The page's client list, one string per row, top to bottom.
  static std::vector<std::string> lines(zWindow* pg) {
    std::vector<std::string> out;
    auto* l = item<QListWidget>(pg, IDC_LES_CLIENTS);
    for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
    return out;
  }
  // Gives -1 when no row is current.
  static int selected(zWindow* pg) { return item<QListWidget>(pg, IDC_LES_CLIENTS)->currentRow(); }
  static void userSelectsLine(zWindow* pg, int row) { item<QListWidget>(pg, IDC_LES_CLIENTS)->setCurrentRow(row); }
  // Tabs are given 1-based, as their labels read ("1" to "16"), so userSelectsTab(pg, 3) shows LES
  // 2.
  void userSelectsTab(zWindow* pg, int tab) { item<QTabBar>(pg, IDC_LES_TABS)->setCurrentIndex(tab - 1); }
  // ASSERT_TRUE inside this void helper returns only from the helper, so the calling test carries
  // on after the failure is recorded.
  void press(zWindow* pg, int id) { ASSERT_TRUE(h.clickId(pg->widget(), id)); }

  // The Add dialog's next run: its text is checked and OK pressed.
  void addDialogOk(const std::string& proposed = {}) {
    // Must be queued before the press, because the dialog runs modally inside it. With an empty
    // proposal the edit's text is not checked.
    h.onNextModal([this, proposed](QWidget* dlg) {
      EXPECT_EQ(Harness::caption(dlg), "Add ELAN Client");
      if (!proposed.empty()) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(Harness::find(dlg, IDC_ELAN_ESI))->text().toStdString(), proposed);
      }
      h.clickId(dlg, IDC_ELAN_OK);
    });
  }
  // Queued after the dialog's handler, so it answers the second modal: the error box that the
  // failed Add or Delete raises.
  void expectBox(const std::string& text, int press) {
    h.onNextModal([this, text, press](QWidget* box) {
      EXPECT_TRUE(Harness::isMessageBox(box));
      EXPECT_EQ(Harness::boxText(box), text);
      EXPECT_EQ(Harness::caption(box), "ELAN Client Error");
      h.clickId(box, press);
    });
  }
};

TEST_F(LesPageTest, TabChangeStoresTheServerLeftAndShowsTheNext) {
  LESXferBuffer& s2 = xferBuffers.les[2];
  s2.elanName = "eng";
  s2.elanType = 1;
  s2.mtuIndex = 2;
  s2.enabled = 1;
  s2.strictElanName = 1;
  LESXferBuffer& s4 = xferBuffers.les[4];
  s4.elanName = "ops";
  s4.elanType = 2;
  s4.mtuIndex = 3;
  s4.strictMtu = 1;
  s4.enabled = 0;
  DConfigDlg nb(nullptr);
  DConfigDlgLESPG* pg = page(nb);
  auto* tabs = item<QTabBar>(pg, IDC_LES_TABS);
  ASSERT_EQ(tabs->count(), 16);
  EXPECT_EQ(tabs->tabText(0).toStdString(), "1");
  EXPECT_EQ(tabs->tabText(15).toStdString(), "16");
  EXPECT_EQ(tabs->currentIndex(), 0);
  // No driver is plugged in, so the page holds no configuration-server request.
  EXPECT_FALSE(pg->hasRequest());
  auto* mtu = item<QComboBox>(pg, IDC_LES_MTU);
  ASSERT_EQ(mtu->count(), 4);
  EXPECT_EQ(mtu->itemText(3).toStdString(), "18190");

  // Tab 3 shows LES 2, whose elanType 1 checks the Ethernet button and whose strictElanName checks
  // its box.
  userSelectsTab(pg, 3);
  EXPECT_EQ(pg->currentLes(), 2);
  EXPECT_EQ(text(pg, IDC_LES_NAME), "eng");
  EXPECT_EQ(mtu->currentIndex(), 2);
  EXPECT_TRUE(item<QAbstractButton>(pg, IDC_SRV_ETHERNET)->isChecked());
  EXPECT_TRUE(item<QCheckBox>(pg, IDC_LES_STRICT_NAME)->isChecked());
  EXPECT_TRUE(enabled(pg, IDC_LES_NAME));
  item<QLineEdit>(pg, IDC_LES_NAME)->setText("eng2");
  // These toggle strict name off and strict MTU on, and pick MTU entry 3 and Token Ring. They all
  // reach s2 only when the tab is left.
  h.click(Harness::find(pg, IDC_LES_STRICT_NAME));
  h.click(Harness::find(pg, IDC_LES_STRICT_MTU));
  userSelects(pg, IDC_LES_MTU, 3);
  h.click(Harness::find(pg, IDC_SRV_TOKEN_RING));

  // Leaving LES 2 stores its controls into s2, then shows LES 4 with elanType 2, that is Token
  // Ring.
  userSelectsTab(pg, 5);
  EXPECT_EQ(s2.elanName.str(), "eng2");
  EXPECT_EQ(s2.strictElanName, 0);
  EXPECT_EQ(s2.strictMtu, 1);
  EXPECT_EQ(s2.mtuIndex, 3);
  EXPECT_EQ(s2.elanType, 2);
  EXPECT_EQ(s2.enabled, 1);
  EXPECT_EQ(text(pg, IDC_LES_NAME), "ops");
  EXPECT_EQ(mtu->currentIndex(), 3);
  EXPECT_TRUE(item<QAbstractButton>(pg, IDC_SRV_TOKEN_RING)->isChecked());
  EXPECT_FALSE(item<QCheckBox>(pg, IDC_SRV_ENABLE)->isChecked());
  // A disabled server greys all but its Enable box and the tabs.
  for (int id : {IDC_LES_MTU_LABEL, IDC_LES_STRICT_MTU, IDC_LES_NAME_LABEL, IDC_LES_NAME, IDC_LES_STRICT_NAME,
                 IDC_LES_MTU, IDC_SRV_ETHERNET, IDC_SRV_TOKEN_RING, IDC_LES_ADD, IDC_LES_INSERT, IDC_LES_DELETE,
                 IDC_LES_CLIENTS})
    EXPECT_FALSE(enabled(pg, id)) << id;
  EXPECT_TRUE(enabled(pg, IDC_SRV_ENABLE));
  EXPECT_TRUE(enabled(pg, IDC_LES_TABS));
  // Checking Enable ungreys the controls at once, without any store.
  h.click(Harness::find(pg, IDC_SRV_ENABLE));
  EXPECT_TRUE(enabled(pg, IDC_LES_ADD));

  // The notebook's OK stores the server shown last.
  item<QLineEdit>(pg, IDC_LES_NAME)->setText("ops2");
  // store() with no argument stores the LES now shown, here LES 4.
  pg->store();
  EXPECT_EQ(s4.elanName.str(), "ops2");
  EXPECT_EQ(s4.enabled, 1);
}

TEST_F(LesPageTest, ListShowsStaticMappingsThenJoinedClientsOfAnEnabledServer) {
  plugEmptyDriver();
  xferBuffers.les[0].clients.append(client(0x11));
  xferBuffers.les[0].clients.append(client(0x12));
  xferBuffers.les[1].clients.append(client(0x21));
  driverHas(client(0x31), 0, 2);
  // These rows are left out: state 1 is not joined, LES 1 is disabled, and LES 3 is not the server
  // shown. Static mappings come first, in buffer order.
  driverHas(client(0x32), 0, 1);  // mapped, not joined
  driverHas(client(0x33), 1, 2);  // joined, but its server is disabled
  xferBuffers.les[1].enabled = 0;
  driverHas(client(0x34), 3, 2);
  DConfigDlg nb(nullptr);
  DConfigDlgLESPG* pg = page(nb);
  // With a driver plugged in, the page holds a configuration-server request.
  EXPECT_TRUE(pg->hasRequest());
  EXPECT_EQ(lines(pg), (std::vector<std::string>{line(0x11, "PERM"), line(0x12, "PERM"), line(0x31, "TEMP")}));
  EXPECT_EQ(selected(pg), 0);
  userSelectsTab(pg, 2);
  // A disabled server still lists its static mappings; only its joined clients are left out.
  EXPECT_EQ(lines(pg), (std::vector<std::string>{line(0x21, "PERM")}));
}

TEST_F(LesPageTest, ATableAnswerClaimingMoreRowsThanItHoldsShowsOnlyThoseItHolds) {
  plugEmptyDriver();
  driverHas(client(0x31), 0, 2);
  // The handler forwards each request to the simulated driver. In a configuration-server table
  // answer it then overwrites the header's row count with 0xffff, while the answer still holds a
  // single row.
  win32::registerDevice("kr7140", [this](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                                         std::vector<std::uint8_t>& out) {
    const bool ok = driver_->request(code, in, outSize, out);
    req_param_t hdr;
    if (ok && out.size() >= sizeof hdr) {
      std::memcpy(&hdr, out.data(), sizeof hdr);
      if (hdr.primitive == GET_LECS_TBL.prim && hdr.type == GET_LECS_TBL.type) {
        hdr.nrows = 0xffff;
        std::memcpy(out.data(), &hdr, sizeof hdr);
      }
    }
    return ok;
  });
  DConfigDlg nb(nullptr);
  DConfigDlgLESPG* pg = page(nb);
  EXPECT_EQ(lines(pg), std::vector<std::string>{line(0x31, "TEMP")});
}

TEST_F(LesPageTest, AddSendsTheMappingAndAppendsEvenAnEqualEntry) {
  plugEmptyDriver();
  xferBuffers.les[0].clients.append(client(0x11));
  xferBuffers.les[3].enabled = 1;
  DConfigDlg nb(nullptr);
  DConfigDlgLESPG* pg = page(nb);
  userSelectsLine(pg, 0);
  // The selected line's client is proposed in the dialog. Appending it again gives two equal
  // entries, and both are listed.
  addDialogOk("00:20:48:0a:0b:11-01");  // the selected client is proposed
  press(pg, IDC_LES_ADD);
  EXPECT_EQ(entries(xferBuffers.les[0].clients), (std::vector<esiSelector>{client(0x11), client(0x11)}));
  EXPECT_EQ(lines(pg), (std::vector<std::string>{line(0x11, "PERM"), line(0x11, "PERM")}));

  // On the fourth server, a client typed in the dialog.
  userSelectsTab(pg, 4);
  h.onNextModal([this](QWidget* dlg) {
    auto* edit = qobject_cast<QLineEdit*>(Harness::find(dlg, IDC_ELAN_ESI));
    h.focus(edit);
    edit->setCursorPosition(0);
    // Fourteen hex digits: twelve for the ESI and two for the selector, which gives `typed`.
    h.type(edit, "aabbccddeeff05");
    h.clickId(dlg, IDC_ELAN_OK);
  });
  press(pg, IDC_LES_ADD);
  const esiSelector typed{{0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x05}};
  EXPECT_EQ(entries(xferBuffers.les[3].clients), std::vector<esiSelector>{typed});
  // One request per Add, each sent for the server shown when OK was pressed: LES 0, then LES 3.
  EXPECT_EQ(mappingsSent(), (std::vector<Mapping>{{3, 0, client(0x11), 0}, {3, 3, typed, 3}}));
  EXPECT_NE(log_.str().find("LECS_SET_ADDR"), std::string::npos);

  // Cancel leaves the buffer and the list alone.
  h.onNextModal([this](QWidget* dlg) { h.clickId(dlg, IDC_ELAN_CANCEL); });
  press(pg, IDC_LES_ADD);
  EXPECT_EQ(xferBuffers.les[3].clients.entries(), 1u);
  // Cancel leaves the dialog's shared buffer holding the last client accepted.
  EXPECT_EQ(elanClientBuffer, typed);
}

TEST_F(LesPageTest, RefusedOrImpossibleAddAsksWhetherToChangeOnlyTheStaticList) {
  const std::string question =
      "Unable to Dynamically Add 00:20:48:0a:0b:11-01\nDo you still want to modify Static Configuration?";
  for (bool device : {false, true}) {
    SCOPED_TRACE(device ? "the call fails" : "no driver");
    // The fixture's buffers carry over from one loop pass to the next, so the static list is
    // emptied first. On the first pass no driver is plugged in at all.
    xferBuffers.les[0].clients.clear();
    if (device) {
      plugEmptyDriver();
      // Fault fields are prim, type, count, failCall and status (see the designated form below).
      // Here two Add calls fail outright.
      driver_->addFault({DAI_PRIM_LECS_CFG, 3, 2, true, 0});
    }
    DConfigDlg nb(nullptr);
    DConfigDlgLESPG* pg = page(nb);
    // Preset, so the dialog proposes this client without its text being checked.
    elanClientBuffer = client(0x11);
    addDialogOk();
    // The first Add is accepted into the static list only. The second is cancelled at the box, so
    // exactly one entry stays.
    expectBox(question, IDOK);
    press(pg, IDC_LES_ADD);
    addDialogOk();
    expectBox(question, IDCANCEL);
    press(pg, IDC_LES_ADD);
    if (device) {
      EXPECT_TRUE(sim_test::faultsSpent(*driver_));  // one refusal for each Add
    }
    EXPECT_EQ(entries(xferBuffers.les[0].clients), std::vector<esiSelector>{client(0x11)});
    EXPECT_EQ(lines(pg), std::vector<std::string>{line(0x11, "PERM")});
  }
}

TEST_F(LesPageTest, DeleteSelectsTheLineAboveAndLineZeroStays) {
  plugEmptyDriver();
  for (std::uint8_t c : {0x11, 0x12, 0x13}) xferBuffers.les[0].clients.append(client(c));
  DConfigDlg nb(nullptr);
  DConfigDlgLESPG* pg = page(nb);
  userSelectsLine(pg, 2);
  press(pg, IDC_LES_DELETE);
  EXPECT_EQ(lines(pg), (std::vector<std::string>{line(0x11, "PERM"), line(0x12, "PERM")}));
  EXPECT_EQ(selected(pg), 1);
  userSelectsLine(pg, 0);
  press(pg, IDC_LES_DELETE);
  EXPECT_EQ(lines(pg), std::vector<std::string>{line(0x12, "PERM")});
  EXPECT_EQ(selected(pg), 0);
  EXPECT_EQ(entries(xferBuffers.les[0].clients), std::vector<esiSelector>{client(0x12)});
  EXPECT_EQ(mappingsSent(), (std::vector<Mapping>{{4, 0, client(0x13), 0}, {4, 0, client(0x11), 0}}));

  // Nothing selected: nothing is sent and nothing asked.
  item<QListWidget>(pg, IDC_LES_CLIENTS)->setCurrentRow(-1);
  press(pg, IDC_LES_DELETE);
  EXPECT_EQ(mappingsSent().size(), 2u);
}

TEST_F(LesPageTest, RefusedDeleteOfAStaticMappingAsksAndOfAJoinedClientOnlyWarns) {
  plugEmptyDriver();
  xferBuffers.les[0].clients.append(client(0x11));
  driverHas(client(0x31), 0, 2);
  DConfigDlg nb(nullptr);
  DConfigDlgLESPG* pg = page(nb);
  // Three Delete requests, each refused; one for each press below.
  driver_->addFault({DAI_PRIM_LECS_CFG, 4, 3, true, 0});
  const std::string question =
      "Unable to Dynamically Delete 00:20:48:0a:0b:11-01\nDo you still want to modify Static Configuration?";
  userSelectsLine(pg, 0);
  // A static mapping whose deletion was refused is kept when the question is cancelled.
  expectBox(question, IDCANCEL);
  press(pg, IDC_LES_DELETE);
  EXPECT_EQ(xferBuffers.les[0].clients.entries(), 1u);

  userSelectsLine(pg, 1);
  expectBox("Unable to Dynamically Delete 00:20:48:0a:0b:31-01", IDOK);
  press(pg, IDC_LES_DELETE);
  EXPECT_EQ(lines(pg), (std::vector<std::string>{line(0x11, "PERM"), line(0x31, "TEMP")}));
  EXPECT_EQ(selected(pg), 1);

  userSelectsLine(pg, 0);
  expectBox(question, IDOK);
  // Accepting drops the static entry, and the refilled list keeps only the joined client.
  press(pg, IDC_LES_DELETE);
  EXPECT_TRUE(sim_test::faultsSpent(*driver_));  // one refusal for each Delete
  EXPECT_TRUE(xferBuffers.les[0].clients.isEmpty());
  EXPECT_EQ(lines(pg), std::vector<std::string>{line(0x31, "TEMP")});
}

TEST_F(LesPageTest, DeletedJoinedClientStaysListedUntilTheNextRefill) {
  plugEmptyDriver();
  driverHas(client(0x31), 0, 2);
  driverHas(client(0x32), 0, 2);
  DConfigDlg nb(nullptr);
  DConfigDlgLESPG* pg = page(nb);
  userSelectsLine(pg, 1);
  // Only the delete is sent. The list is not refilled, so the deleted line stays, and the
  // selection moves to the line above.
  press(pg, IDC_LES_DELETE);
  EXPECT_EQ(mappingsSent(), (std::vector<Mapping>{{4, 0, client(0x32), 0}}));
  EXPECT_EQ(lines(pg), (std::vector<std::string>{line(0x31, "TEMP"), line(0x32, "TEMP")}));
  EXPECT_EQ(selected(pg), 0);
  // Leaving the tab and coming back refills the list from the table, which no longer has 0x32.
  userSelectsTab(pg, 2);
  userSelectsTab(pg, 1);
  EXPECT_EQ(lines(pg), std::vector<std::string>{line(0x31, "TEMP")});
}

TEST_F(LesPageTest, InsertMovesTheChosenClientsOfOtherServersHere) {
  plugEmptyDriver();
  for (std::uint8_t c : {0x21, 0x22, 0x23}) xferBuffers.les[1].clients.append(client(c));
  xferBuffers.les[2].clients.append(client(0x41));  // its server is disabled: offered all the same
  xferBuffers.les[2].enabled = 0;
  xferBuffers.les[4].clients.append(client(0x51));
  driverHas(client(0x61), 5, 2);
  driverHas(client(0x62), 4, 1);  // not joined
  driverHas(client(0x63), 4, 2);  // joined here already
  DConfigDlg nb(nullptr);
  DConfigDlgLESPG* pg = page(nb);
  // The picker offers the static clients of every other server, even a disabled one, plus clients
  // joined elsewhere. It leaves out LES 4's own static and joined clients and rows that are not
  // joined. Labels are 1-based, so LES index 1 shows as "LES 2".
  userSelectsTab(pg, 5);  // the current server is LES 4
  h.onNextModal([this](QWidget* dlg) {
    EXPECT_EQ(Harness::caption(dlg), "Insert ELAN Client(s)");
    auto* list = qobject_cast<QListWidget*>(Harness::find(dlg, IDC_ELAN_AVAILABLE));
    ASSERT_NE(list, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < list->count(); ++i) shown.push_back(list->item(i)->text().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"00:20:48:0a:0b:21-01 - LES 2", "00:20:48:0a:0b:22-01 - LES 2",
                                               "00:20:48:0a:0b:23-01 - LES 2", "00:20:48:0a:0b:41-01 - LES 3",
                                               "00:20:48:0a:0b:61-01 - LES 6"}));
    // Rows 0, 1 and 4 are 0x21 and 0x22 from LES index 1, and 0x61, which is joined to LES index
    // 5.
    for (int row : {0, 1, 4}) list->item(row)->setSelected(true);
    h.clickId(dlg, IDC_ELAN_OK);
  });
  press(pg, IDC_LES_INSERT);
  // Each client moved gets a delete of its old mapping followed by an add on LES 4, in the order
  // picked.
  EXPECT_EQ(mappingsSent(), (std::vector<Mapping>{{4, 0, client(0x21), 0},
                                                  {3, 4, client(0x21), 4},
                                                  {4, 4, client(0x22), 0},
                                                  {3, 4, client(0x22), 4},
                                                  {4, 4, client(0x61), 0},
                                                  {3, 4, client(0x61), 4}}));
  EXPECT_EQ(entries(xferBuffers.les[1].clients), std::vector<esiSelector>{client(0x23)});
  EXPECT_EQ(entries(xferBuffers.les[4].clients),
            (std::vector<esiSelector>{client(0x51), client(0x21), client(0x22), client(0x61)}));
  // The picker's choice is left in the shared exchange buffer.
  EXPECT_EQ(clientExchange.selection.entries(), 3u);
}

// A moved client whose old mapping stays (its delete refused, or not sent,
// and the question cancelled) is not mapped here as well.
TEST_F(LesPageTest, MovedClientWhoseDeletionIsCancelledKeepsItsOldMappingOnly) {
  for (const bool driver : {false, true}) {
    SCOPED_TRACE(driver ? "the driver refuses the delete" : "no driver");
    xferBuffers.les[0].clients.clear();
    xferBuffers.les[1].clients.clear();
    xferBuffers.les[1].clients.append(client(0x21));
    if (driver) {
      plugEmptyDriver();
      // Here the delete call itself goes through, but its answer carries a nonzero status.
      driver_->addFault({.prim = 0x13, .type = 4, .count = 1, .failCall = false, .status = 172});
    }
    DConfigDlg nb(nullptr);
    DConfigDlgLESPG* pg = page(nb);
    h.onNextModal([this](QWidget* dlg) {
      qobject_cast<QListWidget*>(Harness::find(dlg, IDC_ELAN_AVAILABLE))->item(0)->setSelected(true);
      h.clickId(dlg, IDC_ELAN_OK);
    });
    // Cancelling this question keeps 0x21 on LES 1, and no add is sent for LES 0.
    expectBox("Unable to Dynamically Delete 00:20:48:0a:0b:21-01\nDo you still want to modify Static Configuration?",
              IDCANCEL);
    press(pg, IDC_LES_INSERT);
    EXPECT_EQ(entries(xferBuffers.les[1].clients), std::vector<esiSelector>{client(0x21)});
    EXPECT_EQ(xferBuffers.les[0].clients.entries(), 0u);
    if (driver) {
      EXPECT_EQ(mappingsSent(), (std::vector<Mapping>{{4, 0, client(0x21), 0}}));  // no LECS_SET_ADDR
      EXPECT_TRUE(sim_test::faultsSpent(*driver_));
    }

    // A cancelled picker moves nothing.
    h.onNextModal([this](QWidget* dlg) { h.clickId(dlg, IDC_ELAN_CANCEL); });
    press(pg, IDC_LES_INSERT);
    EXPECT_EQ(xferBuffers.les[0].clients.entries(), 0u);
  }
}

}  // namespace

namespace {

// The whole notebook of a Primary adapter with advanced settings: both
// server pages are there, and OK stores the LES shown and the LECS.
TEST_F(LanServersTest, PrimaryAdvancedNotebookStoresTheShownServerAndTheLecsAtOk) {
  // Board type 1 on both the device and the buffer gives the notebook both server pages.
  atmDevices.phy[0].boardType = 1;
  xferBuffers.phy.boardType = 1;
  xferBuffers.les[6].enabled = 1;
  xferBuffers.lecs.enabled = 1;
  DConfigDlg nb(nullptr);
  auto* les = static_cast<DConfigDlgLESPG*>(nb.page(DConfigDlg::LES));
  ASSERT_NE(les, nullptr);
  ASSERT_NE(nb.page(DConfigDlg::LECS), nullptr);
  // Tab index 6 is LES 6, whose empty name shows as an empty edit.
  item<QTabBar>(les, IDC_LES_TABS)->setCurrentIndex(6);
  ASSERT_EQ(les->currentLes(), 6);
  EXPECT_EQ(text(les, IDC_LES_NAME), "");
  item<QLineEdit>(les, IDC_LES_NAME)->setText("lab");
  EXPECT_EQ(text(les, IDC_LES_NAME), "lab");
  // Checking the well-known box on the LECS page sets the prefix that OK stores into
  // xferBuffers.lecs.
  item<QCheckBox>(nb.page(DConfigDlg::LECS), IDC_LECS_WELL_KNOWN)->click();
  // OK is pressed from inside the notebook's own modal loop, and modal() then returns 1.
  h.onNextModal([&](QWidget*) { nb.pressButton(zNotebookDialog::OkId); });
  EXPECT_EQ(nb.modal(), 1);
  EXPECT_EQ(xferBuffers.les[6].elanName.str(), "lab");
  EXPECT_EQ(xferBuffers.lecs.prefix.str(), "47007900000000000000000000");
}

TEST_F(LesPageTest, AnElanNameRefusesTheCharactersPlconfCannotHold) {
  xferBuffers.les[0].elanName = "eng";
  xferBuffers.les[0].enabled = 1;
  DConfigDlg nb(nullptr);
  DConfigDlgLESPG* pg = page(nb);
  std::string box;
  h.onNextModal([&](QWidget* w) {
    box = Harness::caption(w) + ": " + Harness::boxText(w);
    h.clickId(w, IDOK);
  });
  auto* e = item<QLineEdit>(pg, IDC_LES_NAME);
  e->end(false);
  // The '#' is refused, with a Notice box that is answered with OK, while the '1' goes in, which
  // leaves "eng1".
  h.type(e, "#1");
  EXPECT_EQ(e->text().toStdString(), "eng1");
  EXPECT_EQ(box, std::string("Notice: ") + kElanNameNotice);
  pg->store();
  EXPECT_EQ(xferBuffers.les[0].elanName.str(), "eng1");
}
}  // namespace
