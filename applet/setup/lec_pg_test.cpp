// The LEC page on the offscreen platform: its tabs, the load and store
// mappings of a client record (version, MPOA, MTU codes), the switches'
// interplay, the enable logic, the address choice and SVC Defaults.
#include "applet/setup/lec_pg_testing.h"
#include "applet/setup/elan_name.h"

#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/setup/dialogs/lec_pvc_dlg.h"

namespace {

using LecPage = LecPageTest;

// Each entry's code is its position in the version 1 list, and 1580, which only the version 2 list
// holds, has code 4. So "4544" is code 1 whether it sits second (version 1) or third (version 2)
// in the drop-down.
const std::vector<std::string> kMtusV1 = {"1516", "4544", "9234", "18190"};
const std::vector<std::string> kMtusV2 = {"1516", "1580", "4544", "9234", "18190"};

// Up to seven clients, each tab reads "LEC n". Eight clients give bare numbers. No clients give no
// tabs. The notebook's own third tab reads "LEC..." in every case.
TEST_F(LecPage, OneTabPerClientLabelledByCount) {
  struct Case {
    int clients;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {0, {}},
      {3, {"LEC 1", "LEC 2", "LEC 3"}},
      {7, {"LEC 1", "LEC 2", "LEC 3", "LEC 4", "LEC 5", "LEC 6", "LEC 7"}},
      {8, {"1", "2", "3", "4", "5", "6", "7", "8"}},
  };
  // Set once, outside the loop, so each case's page must still load client 0's record, whatever
  // the number of tabs.
  xferBuffers.lec[0].elanName = "first";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clients);
    atmDevices.clientCount[0] = c.clients;
    // Each case sets the client count first and then opens the page again, so the tabs are built
    // from that count.
    auto* page = open();
    std::vector<std::string> labels;
    for (int i = 0; i < tabBar(page)->count(); ++i) labels.push_back(tabBar(page)->tabText(i).toStdString());
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(text(page, IDC_LECPG_ELAN_NAME), "first");  // client 0 whatever the tabs
    EXPECT_EQ(nb_->tabBar()->tabText(2).toStdString(), "LEC...");
  }
}

// Version, PVC only, ELAN type and MTU code of a record; what the page shows;
// what storing it untouched writes back (the record as it was, also where
// the controls cannot show it as it stands); the log lines loading it wrote.
struct RecordCase {
  // Version 2 reads as MPOA with version 2, 1 as version 2 without MPOA, and 0 as neither, as case
  // 1, case 4 and the MPOA test show.
  const char* name;
  int version, pvcOnly, elanType, mtuCode;
  bool mpoa, v2;
  std::string mtuShown;
  int storedVersion, storedMtu;
  std::vector<std::string> log;
};

// In case 5, code 4 (1580) without version 2 cannot be shown. The page falls back to "1516" and
// logs both lines, yet an untouched store still writes 4. In case 8, ELAN type 2 is outside the
// two-entry list and is stored back unchanged.
TEST_F(LecPage, LoadsAndStoresTheVersionAndMtuOfARecord) {
  const RecordCase cases[] = {
      {"1 MPOA client", 2, 0, 0, 3, true, true, "18190", 2, 3, {}},
      {"2 PVC-only version 2 shows no MPOA", 2, 1, 0, 0, false, true, "1516", 2, 0, {}},
      {"3 Token Ring version 2 shows no MPOA", 2, 0, 1, 1, false, true, "4544", 2, 1, {}},
      {"4 version 1 with 1580", 1, 0, 0, 4, false, true, "1580", 1, 4, {}},
      {"5 1580 without version 2", 0, 0, 0, 4, false, false, "1516", 0, 4,
       {"MTU 1580 NOT allowed if Not v2 capable", "Unknown MTU: 4 Setting to 1516"}},
      {"6 unknown code, version 2", 1, 0, 0, 9, false, true, "1516", 1, 9, {"Unknown MTU: 9 Setting to 1516"}},
      {"7 unknown code, version 1", 0, 0, 0, -1, false, false, "1516", 0, -1, {"Unknown MTU: -1 Setting to 1516"}},
      {"8 an ELAN type the list does not hold", 0, 0, 2, 1, false, false, "4544", 0, 1, {}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the log keeps each case's expected lines to what loading that record wrote.
    log_.str("");
    LECXferBuffer& x = xferBuffers.lec[0];
    x.enabled = 1;
    x.version = static_cast<std::int16_t>(c.version);
    x.pvcOnly = static_cast<std::int16_t>(c.pvcOnly);
    x.elanType = static_cast<std::int16_t>(c.elanType);
    x.mtuCode = static_cast<std::int16_t>(c.mtuCode);
    auto* page = open();
    EXPECT_EQ(checked(page, IDC_LECPG_MPOA), c.mpoa);
    EXPECT_EQ(checked(page, IDC_LECPG_V2), c.v2);
    EXPECT_EQ(entries(page, IDC_LECPG_ELAN_MTU), c.v2 ? kMtusV2 : kMtusV1);
    EXPECT_EQ(shownEntry(page, IDC_LECPG_ELAN_MTU), c.mtuShown);
    EXPECT_EQ(logLines(), c.log);
    // A store with no edits must give back the loaded version and MTU code, even where the
    // controls showed something else.
    page->store();
    EXPECT_EQ(x.version, c.storedVersion);
    EXPECT_EQ(x.mtuCode, c.storedMtu);
    EXPECT_EQ(x.elanType, c.elanType);
    // What the user picks is stored as the list shows it.
    userSelects(page, IDC_LECPG_ELAN_MTU, c.v2 ? 2 : 1);
    page->store();
    EXPECT_EQ(x.mtuCode, 1);  // 4544
  }
}

// The prefix shows as thirteen colon-separated byte pairs. The ESI shows as six bytes with the
// selector after a dash. Typed text is stored without separators and in the case it was typed.
TEST_F(LecPage, StoresTheFieldsOfTheRecord) {
  LECXferBuffer& x = xferBuffers.lec[0];
  x.enabled = 1;
  x.useLecs = 0;
  x.l3Mtu = 1500;
  x.macText = "00:a0:3e:10:00:01";
  x.serverPrefix = "39000000000000000000000000";
  x.serverEsiSel = "00a03e10000140";
  x.elanName = "engineering";
  auto* page = open();
  EXPECT_EQ(text(page, IDC_LECPG_MAC), "00:a0:3e:10:00:01");
  // The MAC is read-only here, and the store must leave macText as loaded.
  EXPECT_TRUE(item<QLineEdit>(page, IDC_LECPG_MAC)->isReadOnly());
  EXPECT_EQ(text(page, IDC_LECPG_PREFIX), "39:00:00:00:00:00:00:00:00:00:00:00:00");
  EXPECT_EQ(text(page, IDC_LECPG_ESI), "00:a0:3e:10:00:01-40");
  EXPECT_EQ(text(page, IDC_LECPG_L3_MTU), "1500");
  EXPECT_EQ(entries(page, IDC_LECPG_ELAN_TYPE), (std::vector<std::string>{"Ethernet", "TokenRing"}));
  typeInto(page, IDC_LECPG_ELAN_NAME, "sales");
  typeInto(page, IDC_LECPG_PREFIX, "47000500000000000000000001");
  typeInto(page, IDC_LECPG_ESI, "0020481A2B3C01");
  typeInto(page, IDC_LECPG_L3_MTU, "9180");
  click(page, IDC_LECPG_ENHANCED);
  // Index 2 of the version 1 list is "9234", stored as code 2.
  userSelects(page, IDC_LECPG_ELAN_MTU, 2);
  page->store();
  EXPECT_EQ(x.elanName.str(), "sales");
  EXPECT_EQ(x.serverPrefix.str(), "47000500000000000000000001");
  EXPECT_EQ(x.serverEsiSel.str(), "0020481A2B3C01");
  EXPECT_EQ(x.l3Mtu, 9180);
  EXPECT_EQ(x.useLecs, 0);
  EXPECT_EQ(x.enhancedVc, 1);
  EXPECT_EQ(x.mtuCode, 2);
  EXPECT_EQ(x.macText.str(), "00:a0:3e:10:00:01");
}

// Checking MPOA forces version 2: the V2 box is checked and greyed, and the MTU list grows to five
// entries while still showing 4544. Clearing MPOA on a version 0 record undoes both.
TEST_F(LecPage, MpoaCarriesVersionTwoAndTheExtraMtu) {
  xferBuffers.lec[0].enabled = 1;
  xferBuffers.lec[0].mtuCode = 1;  // 4544
  auto* page = open();
  ASSERT_FALSE(checked(page, IDC_LECPG_V2));
  click(page, IDC_LECPG_MPOA);
  EXPECT_TRUE(checked(page, IDC_LECPG_V2));
  EXPECT_FALSE(enabled(page, IDC_LECPG_V2));
  EXPECT_EQ(entries(page, IDC_LECPG_ELAN_MTU), kMtusV2);
  EXPECT_EQ(shownEntry(page, IDC_LECPG_ELAN_MTU), "4544");
  click(page, IDC_LECPG_MPOA);
  EXPECT_FALSE(checked(page, IDC_LECPG_V2));
  EXPECT_TRUE(enabled(page, IDC_LECPG_V2));
  EXPECT_EQ(entries(page, IDC_LECPG_ELAN_MTU), kMtusV1);
  EXPECT_EQ(shownEntry(page, IDC_LECPG_ELAN_MTU), "4544");

  // A client that was version 2 keeps it when MPOA goes.
  xferBuffers.lec[0].version = 2;
  // Version 2 loads with MPOA checked. Clearing MPOA then keeps V2 checked, now editable, so the
  // store writes version 1.
  page = open();
  EXPECT_TRUE(checked(page, IDC_LECPG_MPOA));
  EXPECT_TRUE(checked(page, IDC_LECPG_V2));
  EXPECT_FALSE(enabled(page, IDC_LECPG_V2));
  click(page, IDC_LECPG_MPOA);
  EXPECT_TRUE(checked(page, IDC_LECPG_V2));
  EXPECT_TRUE(enabled(page, IDC_LECPG_V2));
  page->store();
  EXPECT_EQ(xferBuffers.lec[0].version, 1);
}

// With 1580 shown, clearing V2 moves the choice to 1516, because 1580 exists only in the version 2
// list.
TEST_F(LecPage, ClearingV2TurnsASelected1580Into1516AndTokenRingEndsMpoa) {
  xferBuffers.lec[0].enabled = 1;
  xferBuffers.lec[0].version = 1;
  xferBuffers.lec[0].mtuCode = 4;
  auto* page = open();
  EXPECT_EQ(shownEntry(page, IDC_LECPG_ELAN_MTU), "1580");
  click(page, IDC_LECPG_V2);
  EXPECT_EQ(shownEntry(page, IDC_LECPG_ELAN_MTU), "1516");

  click(page, IDC_LECPG_MPOA);
  ASSERT_TRUE(checked(page, IDC_LECPG_MPOA));
  // Token Ring clears and greys MPOA and clears V2 with it. Ethernet re-enables MPOA without
  // checking it again, so the stored version is 0.
  userSelects(page, IDC_LECPG_ELAN_TYPE, 1);
  EXPECT_FALSE(checked(page, IDC_LECPG_MPOA));
  EXPECT_FALSE(enabled(page, IDC_LECPG_MPOA));
  EXPECT_FALSE(checked(page, IDC_LECPG_V2));
  userSelects(page, IDC_LECPG_ELAN_TYPE, 0);
  EXPECT_TRUE(enabled(page, IDC_LECPG_MPOA));
  page->store();
  EXPECT_EQ(xferBuffers.lec[0].elanType, 0);
  EXPECT_EQ(xferBuffers.lec[0].version, 0);
}

// Items of the ELAN (not PVC-only) part and of the PVC part.
constexpr int kElanItems[] = {IDC_LECPG_ELAN_NAME, IDC_LECPG_ELAN_TYPE, IDC_LECPG_ELAN_MTU, IDC_LECPG_PREFIX,
                              IDC_LECPG_ESI,       IDC_LECPG_LECS,      IDC_LECPG_LES,      IDC_LECPG_ENHANCED,
                              IDC_LECPG_SVC_DEFAULTS};
// These items depend only on Enable. The ELAN items also need PVC Only clear.
constexpr int kPvcItems[] = {IDC_LECPG_PVC_ONLY, IDC_LECPG_ADD, IDC_LECPG_MODIFY, IDC_LECPG_DELETE, IDC_LECPG_L3_MTU};

// A version 2 record that is not enabled shows every item greyed, MPOA included. Clicking Enable
// brings them back, with MPOA checked from the version.
TEST_F(LecPage, EnableAndPvcOnlyDecideWhatCanBeEdited) {
  xferBuffers.lec[0].version = 2;
  auto* page = open();
  for (int id : kPvcItems) EXPECT_FALSE(enabled(page, id)) << id;
  for (int id : kElanItems) EXPECT_FALSE(enabled(page, id)) << id;
  EXPECT_FALSE(enabled(page, IDC_LECPG_MPOA));

  click(page, IDC_LECPG_ENABLE);
  for (int id : kPvcItems) EXPECT_TRUE(enabled(page, id)) << id;
  for (int id : kElanItems) EXPECT_TRUE(enabled(page, id)) << id;
  // The double negation asserts that the legend is hidden while PVC Only is clear.
  EXPECT_FALSE(!Harness::find(page, IDC_LECPG_DEFAULT_LEGEND)->isHidden());
  EXPECT_TRUE(checked(page, IDC_LECPG_MPOA));

  // PVC only: no ELAN, so no MPOA; the V2 box goes out of sight.
  click(page, IDC_LECPG_PVC_ONLY);
  for (int id : kElanItems) EXPECT_FALSE(enabled(page, id)) << id;
  EXPECT_FALSE(checked(page, IDC_LECPG_MPOA));
  EXPECT_FALSE(enabled(page, IDC_LECPG_MPOA));
  // The V2 box is hidden while PVC Only is checked, and the default legend is shown and enabled.
  EXPECT_FALSE(!Harness::find(page, IDC_LECPG_V2)->isHidden());
  EXPECT_TRUE(!Harness::find(page, IDC_LECPG_DEFAULT_LEGEND)->isHidden());
  EXPECT_TRUE(enabled(page, IDC_LECPG_DEFAULT_LEGEND));
  click(page, IDC_LECPG_PVC_ONLY);
  EXPECT_TRUE(!Harness::find(page, IDC_LECPG_V2)->isHidden());
  EXPECT_TRUE(enabled(page, IDC_LECPG_MPOA));
}

// The typed value is never kept. Checking PVC Only puts 1500, clearing it puts 0, and a check
// after a clear gives 1500 again.
TEST_F(LecPage, PvcOnlyPutsTheLayer3MtuTo1500OrZero) {
  xferBuffers.lec[0].enabled = 1;
  auto* page = open();
  click(page, IDC_LECPG_PVC_ONLY);
  EXPECT_EQ(text(page, IDC_LECPG_L3_MTU), "1500");
  typeInto(page, IDC_LECPG_L3_MTU, "4000");
  click(page, IDC_LECPG_PVC_ONLY);
  EXPECT_EQ(text(page, IDC_LECPG_L3_MTU), "0");
  click(page, IDC_LECPG_PVC_ONLY);
  EXPECT_EQ(text(page, IDC_LECPG_L3_MTU), "1500");
  typeInto(page, IDC_LECPG_L3_MTU, "4000");
  click(page, IDC_LECPG_PVC_ONLY);
  click(page, IDC_LECPG_PVC_ONLY);
  EXPECT_EQ(text(page, IDC_LECPG_L3_MTU), "1500");  // 0 on the way through
}

// Choosing LECS replaces both fields with the fixed address in upper case. Choosing LES gives back
// the text typed before, formatted in its own case.
TEST_F(LecPage, LecsShowsTheWellKnownAddressAndLesGivesBackWhatWasTyped) {
  xferBuffers.lec[0].enabled = 1;
  xferBuffers.lec[0].useLecs = 0;
  auto* page = open();
  typeInto(page, IDC_LECPG_PREFIX, "39000500000000000000000001");
  typeInto(page, IDC_LECPG_ESI, "0020481a2b3c40");
  click(page, IDC_LECPG_LECS);
  EXPECT_EQ(text(page, IDC_LECPG_PREFIX), "47:00:79:00:00:00:00:00:00:00:00:00:00");
  EXPECT_EQ(text(page, IDC_LECPG_ESI), "00:A0:3E:00:00:01-00");
  // A click on the radio button that is already chosen must not overwrite the fields again.
  click(page, IDC_LECPG_LECS);  // no change of choice: nothing happens
  EXPECT_EQ(text(page, IDC_LECPG_ESI), "00:A0:3E:00:00:01-00");
  click(page, IDC_LECPG_LES);
  EXPECT_EQ(text(page, IDC_LECPG_PREFIX), "39:00:05:00:00:00:00:00:00:00:00:00:01");
  EXPECT_EQ(text(page, IDC_LECPG_ESI), "00:20:48:1a:2b:3c-40");

  // The store keeps the address the fields show, without separators, and sets useLecs to 1.
  click(page, IDC_LECPG_LECS);
  page->store();
  EXPECT_EQ(xferBuffers.lec[0].useLecs, 1);
  EXPECT_EQ(xferBuffers.lec[0].serverPrefix.str(), "47007900000000000000000000");
  EXPECT_EQ(xferBuffers.lec[0].serverEsiSel.str(), "00A03E00000100");
}

// A tab change stores the client being left and loads the next one. OK stores only the client on
// show.
TEST_F(LecPage, ChangingTabsStoresTheClientLeftAndOkStoresTheCurrentOne) {
  atmDevices.clientCount[0] = 3;
  xferBuffers.lec[0].elanName = "zero";
  xferBuffers.lec[0].enabled = 1;
  xferBuffers.lec[2].elanName = "two";
  xferBuffers.lec[2].version = 1;
  xferBuffers.lec[2].mtuCode = 4;
  xferBuffers.lec[2].enabled = 1;
  xferBuffers.lec[2].pvcOnly = 1;
  auto* page = open();
  typeInto(page, IDC_LECPG_ELAN_NAME, "zero edited");
  tabBar(page)->setCurrentIndex(2);
  EXPECT_EQ(page->currentClient(), 2);
  EXPECT_EQ(xferBuffers.lec[0].elanName.str(), "zero edited");
  EXPECT_EQ(text(page, IDC_LECPG_ELAN_NAME), "two");
  // Client 2's version 1 picks the five-entry list, so its code 4 can show as "1580".
  EXPECT_EQ(entries(page, IDC_LECPG_ELAN_MTU), kMtusV2);
  EXPECT_EQ(shownEntry(page, IDC_LECPG_ELAN_MTU), "1580");
  // Client 2 is PVC only, so its ELAN name is greyed while the layer 3 MTU stays editable.
  EXPECT_FALSE(enabled(page, IDC_LECPG_ELAN_NAME));  // client 2 is PVC only
  EXPECT_TRUE(enabled(page, IDC_LECPG_L3_MTU));
  tabBar(page)->setCurrentIndex(0);
  EXPECT_EQ(entries(page, IDC_LECPG_ELAN_MTU), kMtusV1);
  EXPECT_EQ(text(page, IDC_LECPG_ELAN_NAME), "zero edited");
  EXPECT_TRUE(enabled(page, IDC_LECPG_ELAN_NAME));
  tabBar(page)->setCurrentIndex(2);
  typeInto(page, IDC_LECPG_L3_MTU, "1234");
  // The notebook's modal() returns 1 once OK is pressed from within its own modal run.
  h.onNextModal([&](QWidget*) { nb_->pressButton(zNotebookDialog::OkId); });
  EXPECT_EQ(nb_->modal(), 1);
  EXPECT_EQ(xferBuffers.lec[2].l3Mtu, 1234);
  EXPECT_EQ(xferBuffers.lec[2].elanName.str(), "two");
  EXPECT_EQ(xferBuffers.lec[2].mtuCode, 4);
}

// SVC Defaults opens the shared PVC dialog in its own mode, with the edit record reset. VC and
// Encap become 0 even though 99 and 1 were left in it. The peak rate comes from the client, and
// the address from the client's MAC text.
TEST_F(LecPage, SvcDefaultsEditsOnlyTheClientsPeakRateAndUnits) {
  LECXferBuffer& x = xferBuffers.lec[0];
  x.enabled = 1;
  x.macText = "00:a0:3e:10:00:01";
  x.svcTraffic.PCR = 100000;
  x.svcTraffic.MCR = 7;
  lecPvcEditRecord.VC = 99;  // left over from an earlier dialog
  lecPvcEditRecord.Encap = 1;
  auto* page = open();
  std::string shownPcr;
  h.onNextModal([&](QWidget* w) {
    auto* dlg = dynamic_cast<DLecPvcDLG*>(zWindow::of(w));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->mode(), DLecPvcDLG::SVC_DEFAULTS);
    EXPECT_EQ(lecPvcEditRecord.VC, 0);
    EXPECT_EQ(lecPvcEditRecord.Encap, 0);
    EXPECT_EQ(lecPvcEditRecord.traffic.PCR, 100000u);
    EXPECT_EQ(lecPvcEditRecord.Addr.bytes[5], 0x01);
    shownPcr = dlg->control(IDC_LEC_PCR)->text();
    h.clickId(w, IDC_DLG_CANCEL);
  });
  click(page, IDC_LECPG_SVC_DEFAULTS);
  EXPECT_EQ(shownPcr, "100000");
  // Cancel must leave the client's traffic untouched.
  EXPECT_EQ(x.svcTraffic.PCR, 100000u);

  h.onNextModal([&](QWidget* w) {
    auto* pcr = item<QLineEdit>(zWindow::of(w), IDC_LEC_PCR);
    pcr->selectAll();
    h.type(pcr, "50000");
    h.clickId(w, IDC_DLG_OK);
  });
  // OK writes the new peak rate and leaves MCR at 7. The page is enabled again once the dialog
  // ends.
  click(page, IDC_LECPG_SVC_DEFAULTS);
  EXPECT_EQ(x.svcTraffic.PCR, 50000u);
  EXPECT_EQ(x.svcTraffic.MCR, 7u);
  EXPECT_TRUE(page->isEnabled());
}

// "[", "]" and "#" cannot stand in a plconf value: the field refuses them
// as they are typed, says so, and keeps what was there.
TEST_F(LecPage, AnElanNameRefusesTheCharactersPlconfCannotHold) {
  // Each refused character raises its own notice, so three handlers are queued for "[", "]" and
  // "#".
  xferBuffers.lec[0].enabled = 1;
  xferBuffers.lec[0].elanName = "eng";
  auto* page = open();
  std::vector<std::string> boxes;
  for (int k = 0; k < 3; ++k)
    h.onNextModal([&](QWidget* box) {
      boxes.push_back(Harness::caption(box) + ": " + Harness::boxText(box));
      h.clickId(box, IDOK);
    });
  auto* e = item<QLineEdit>(page, IDC_LECPG_ELAN_NAME);
  // The caret goes to the end so that the typed text follows "eng".
  e->end(false);
  h.type(e, "[1]#2");
  EXPECT_EQ(text(page, IDC_LECPG_ELAN_NAME), "eng12");
  EXPECT_EQ(boxes, std::vector<std::string>(3, std::string("Notice: ") + kElanNameNotice));
  h.onNextModal([&](QWidget*) { nb_->pressButton(zNotebookDialog::OkId); });
  EXPECT_EQ(nb_->modal(), 1);
  EXPECT_EQ(xferBuffers.lec[0].elanName.str(), "eng12");
}

// A trailing blank cannot be stored (the reader drops it): leaving the field
// says so once for that text, leaving it again is let be (so Cancel works),
// and OK refuses and keeps the notebook open on the page.
TEST_F(LecPage, ANameEndingInABlankIsToldOnceAndRefusedByOk) {
  // A single handler is queued, so a second notice on leaving the field again would find no answer
  // and be counted as a stray modal run.
  xferBuffers.lec[0].enabled = 1;
  xferBuffers.lec[0].elanName = "eng";
  auto* page = open();
  auto* e = item<QLineEdit>(page, IDC_LECPG_ELAN_NAME);
  auto* other = item<QLineEdit>(page, IDC_LECPG_L3_MTU);
  int boxes = 0;
  h.onNextModal([&](QWidget* box) {
    ++boxes;
    h.clickId(box, IDOK);
  });
  h.focus(e);
  e->end(false);
  h.type(e, " ");
  h.focus(other);
  EXPECT_EQ(boxes, 1);
  h.focus(other);
  h.focus(e);
  h.focus(other);
  // Focus leaves the field a second time with the same trailing blank, and no new notice appears.
  EXPECT_EQ(boxes, 1);  // the same text: said once
  bool stayedOpen = false;
  // The inner handler is queued before OK is pressed, so it answers the notice that OK raises. The
  // notebook must still be visible afterwards. Cancel then ends it with 0 and leaves the stored
  // name as "eng".
  h.onNextModal([&](QWidget*) {
    h.onNextModal([&](QWidget* box) {
      ++boxes;
      h.clickId(box, IDOK);
    });
    nb_->pressButton(zNotebookDialog::OkId);
    stayedOpen = nb_->widget()->isVisible();
    nb_->pressButton(zNotebookDialog::CancelId);
  });
  EXPECT_EQ(nb_->modal(), 0);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(boxes, 2);
  EXPECT_EQ(xferBuffers.lec[0].elanName.str(), "eng");
}
}  // namespace
