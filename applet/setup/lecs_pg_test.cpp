// The LECS page on the offscreen platform: load and store of the
// configuration server's record, the Enable box greying the page, and the
// well-known address box.
#include "applet/setup/lecs_pg.h"

#include "applet/setup/lan_servers_ids.h"
#include "applet/setup/lan_servers_testing.h"
#include "applet/setup/setup_ids.h"

namespace {

using LecsPageTest = LanServersTest;

// The digits are lower case, as the record keeps them: 26 prefix digits show as 13 colon-separated
// pairs, and 14 ESI/selector digits as six pairs with the last pair after a dash.
void seedLecs() {
  LECSXferBuffer& x = xferBuffers.lecs;
  x.enabled = 1;
  x.etherMtuIndex = 1;
  x.trMtuIndex = 2;
  x.elanType = 2;
  x.prefix = "39840f800000000000000000ab";
  x.esiSel = "0000c0ffee0005";
}

DConfigDlgLECSPG* lecsPage(DConfigDlg& nb) { return addPage<DConfigDlgLECSPG>(nb, IDD_SETUP_LECS); }

TEST_F(LecsPageTest, ShowsTheRecordAndStoresItBack) {
  seedLecs();
  DConfigDlg nb(nullptr);
  DConfigDlgLECSPG* pg = lecsPage(nb);
  ASSERT_NE(pg, nullptr);
  // The edits show the record's digits grouped in pairs, without changing case.
  EXPECT_EQ(text(pg, IDC_LECS_PREFIX), "39:84:0f:80:00:00:00:00:00:00:00:00:ab");
  EXPECT_EQ(text(pg, IDC_LECS_ESI), "00:00:c0:ff:ee:00-05");
  EXPECT_TRUE(item<QCheckBox>(pg, IDC_SRV_ENABLE)->isChecked());
  EXPECT_FALSE(item<QCheckBox>(pg, IDC_LECS_WELL_KNOWN)->isChecked());
  EXPECT_EQ(item<QComboBox>(pg, IDC_LECS_ETHER_MTU)->currentIndex(), 1);
  EXPECT_EQ(item<QComboBox>(pg, IDC_LECS_TR_MTU)->currentIndex(), 2);
  EXPECT_TRUE(item<QAbstractButton>(pg, IDC_SRV_TOKEN_RING)->isChecked());
  // The three resource sizes come first, then the appended 18190.
  const std::vector<std::string> mtus = {"1516", "4544", "9234", "18190"};
  for (int id : {IDC_LECS_ETHER_MTU, IDC_LECS_TR_MTU}) {
    auto* c = item<QComboBox>(pg, id);
    std::vector<std::string> got;
    for (int i = 0; i < c->count(); ++i) got.push_back(c->itemText(i).toStdString());
    EXPECT_EQ(got, mtus) << id;
  }

  // 18190 is index 3 in both lists; the other type button gives type 1.
  userSelects(pg, IDC_LECS_ETHER_MTU, 3);
  userSelects(pg, IDC_LECS_TR_MTU, 3);
  h.click(Harness::find(pg, IDC_SRV_ETHERNET));
  // Clicking Ethernet gives elanType 1. The address edits were not touched, so prefix and esiSel
  // store back as seeded.
  pg->store();
  const LECSXferBuffer& x = xferBuffers.lecs;
  EXPECT_EQ(x.etherMtuIndex, 3);
  EXPECT_EQ(x.trMtuIndex, 3);
  EXPECT_EQ(x.elanType, 1);
  EXPECT_EQ(x.enabled, 1);
  EXPECT_EQ(x.prefix.str(), "39840f800000000000000000ab");
  EXPECT_EQ(x.esiSel.str(), "0000c0ffee0005");
}

TEST_F(LecsPageTest, EnableGreysEverythingElseButTheValuesAreStillStored) {
  seedLecs();
  xferBuffers.lecs.enabled = 0;
  DConfigDlg nb(nullptr);
  DConfigDlgLECSPG* pg = lecsPage(nb);
  const int governed[] = {IDC_LECS_PREFIX_LABEL, IDC_LECS_PREFIX, IDC_LECS_ESI_LABEL, IDC_LECS_ESI,
                          IDC_LECS_ETHER_MTU_LABEL, IDC_LECS_ETHER_MTU, IDC_LECS_TR_MTU_LABEL, IDC_LECS_TR_MTU,
                          IDC_LECS_WELL_KNOWN, IDC_SRV_ETHERNET, IDC_SRV_TOKEN_RING};
  // The page opens with Enable clear; each pass checks the items, then clicks the box, so three
  // passes leave it set.
  for (bool on : {false, true, false}) {
    SCOPED_TRACE(on);
    for (int id : governed) EXPECT_EQ(enabled(pg, id), on) << id;
    EXPECT_TRUE(enabled(pg, IDC_SRV_ENABLE));
    h.click(Harness::find(pg, IDC_SRV_ENABLE));
  }
  // Left set by the last click, so the Token Ring MTU change below is made
  // by code on a greyed page's list: it is stored all the same.
  h.click(Harness::find(pg, IDC_SRV_ENABLE));
  // The click just above cleared Enable, so this list is greyed; setCurrentIndex changes it from
  // code, which a user could not do.
  item<QComboBox>(pg, IDC_LECS_TR_MTU)->setCurrentIndex(0);
  pg->store();
  // Four clicks from a clear box leave it clear.
  EXPECT_EQ(xferBuffers.lecs.enabled, 0);
  EXPECT_EQ(xferBuffers.lecs.trMtuIndex, 0);
  EXPECT_EQ(xferBuffers.lecs.prefix.str(), "39840f800000000000000000ab");
}

TEST_F(LecsPageTest, WellKnownAddressIsShownThenUserTextComesBack) {
  seedLecs();
  DConfigDlg nb(nullptr);
  DConfigDlgLECSPG* pg = lecsPage(nb);
  auto* esi = item<QLineEdit>(pg, IDC_LECS_ESI);
  // An unsaved edit of the user's own.
  h.focus(esi);
  // The cursor goes to the start so the typed "12" lands in the first two digits; the check below
  // looks only at those two.
  esi->setCursorPosition(0);
  h.type(esi, "12");
  const std::string typed = text(pg, IDC_LECS_ESI);
  EXPECT_EQ(typed.substr(0, 2), "12");

  // Setting the box replaces both edits with the well-known texts in their upper-case form, and
  // they stay enabled and editable.
  h.click(Harness::find(pg, IDC_LECS_WELL_KNOWN));
  EXPECT_EQ(text(pg, IDC_LECS_PREFIX), "47:00:79:00:00:00:00:00:00:00:00:00:00");
  EXPECT_EQ(text(pg, IDC_LECS_ESI), "00:A0:3E:00:00:01-00");
  EXPECT_TRUE(enabled(pg, IDC_LECS_PREFIX));
  EXPECT_FALSE(item<QLineEdit>(pg, IDC_LECS_PREFIX)->isReadOnly());

  // Clearing the box reloads the text saved when it was set, so the unsaved "12…" edit comes back.
  h.click(Harness::find(pg, IDC_LECS_WELL_KNOWN));
  EXPECT_EQ(text(pg, IDC_LECS_ESI), typed);
  EXPECT_EQ(text(pg, IDC_LECS_PREFIX), "39:84:0f:80:00:00:00:00:00:00:00:00:ab");
}

TEST_F(LecsPageTest, StoringWithWellKnownSetKeepsItAndTheBoxIsClearNextTime) {
  seedLecs();
  {
    DConfigDlg nb(nullptr);
    DConfigDlgLECSPG* pg = lecsPage(nb);
    h.click(Harness::find(pg, IDC_LECS_WELL_KNOWN));
    // The box is still set, so store takes the well-known address the edits show.
    pg->store();
  }
  EXPECT_EQ(xferBuffers.lecs.prefix.str(), "47007900000000000000000000");
  // derive lower-cases the digits, so "00:A0:3E:00:00:01-00" is stored as "00a03e00000100".
  EXPECT_EQ(xferBuffers.lecs.esiSel.str(), "00a03e00000100");  // as the file holds digits
  DConfigDlg again(nullptr);
  DConfigDlgLECSPG* pg = lecsPage(again);
  // wellKnown_ is neither loaded nor stored, so the box opens clear even though the record now
  // holds the well-known address.
  EXPECT_FALSE(item<QCheckBox>(pg, IDC_LECS_WELL_KNOWN)->isChecked());
  EXPECT_EQ(text(pg, IDC_LECS_PREFIX), "47:00:79:00:00:00:00:00:00:00:00:00:00");
}

}  // namespace
