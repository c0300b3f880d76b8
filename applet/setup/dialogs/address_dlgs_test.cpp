// The ATMARP server list and the client-address dialogs on the offscreen
// platform: the grid, the button states at the list's bounds, Add, Modify,
// Delete on the private copy, and that only the list's OK writes the
// transfer record back.
#include "applet/setup/dialogs/arp_servers_dlg.h"
#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/setup/dialogs/dialogs_testing.h"
#include "applet/setup/dialogs/ip_client_dlg.h"
#include "platform/kit/edit.h"

namespace {
using dialogs_test::DialogTest;

// Drives DArpServersDlg and the client-address dialogs through the kit harness against
// xferBuffers.ip1577. SetUp puts known client entries into the record so cases can check they
// survive; servers() fills a chosen number of server slots with distinct values. scriptEntry
// queues a callback for the next modal entry dialog that records the three fields as shown on
// opening, optionally types new text, then presses a button, so it must be called before the
// command that opens that dialog. Cases compare grid columns, the list's private record and
// xferBuffers to show that only the list's OK writes back.
class ArpServers : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    xferBuffers.ip1577 = IP1577XferBuffer();
    // Client entries outside the server arrays, checked later to come through the list's OK
    // unchanged.
    xferBuffers.ip1577.clientAddr[0] = "10.0.0.1";
    xferBuffers.ip1577.clientMask[2] = "255.255.0.0";
    xferBuffers.ip1577.enabled = 1;
  }
  // Servers 1..n: IP 10.0.0.(100+i), prefix of 26 digits, ESI/selector
  // ending in the server's number.
  static void servers(int n) {
    IP1577XferBuffer& x = xferBuffers.ip1577;
    x.serverCount = n;
    for (int i = 0; i < n; ++i) {
      x.serverIp[i] = "10.0.0." + std::to_string(100 + i);
      // Worked example: i = 2 gives a 26-digit prefix ending in "02" and the ESI/selector
      // "00a03e00000200".
      x.serverPrefix[i] = "470079000000000000000000" + two(i);
      x.serverEsiSel[i] = "00a03e0000" + two(i) + "00";
    }
  }
  // Zero-pads to two digits: 3 gives "03", 12 gives "12".
  static std::string two(int i) { return std::string(i < 10 ? "0" : "") + std::to_string(i); }
  static std::vector<std::string> column(DArpServersDlg& dlg, int col) {
    std::vector<std::string> out;
    zTableSmallModel* m = dlg.grid()->model();
    // Model rows and columns are 1-based, so row 1 is server 0.
    for (int r = 1; r <= m->rows(); ++r) out.push_back(m->text({col, r}));
    return out;
  }
  // The next entry dialog: type the three texts (or leave them) and press button.
  void scriptEntry(int button, const char* ip = nullptr, const char* prefix = nullptr, const char* esi = nullptr) {
    // The text pointers are captured by value; the callback runs only when the entry dialog goes
    // modal, after which the seen fields hold what it showed on opening.
    h->onNextModal([=, this](QWidget* w) {
      auto* form = dynamic_cast<zForm*>(zWindow::of(w));
      ASSERT_NE(form, nullptr);
      seenIp = form->control(IDC_IP_ADDRESS)->text();
      seenPrefix = form->control(IDC_ARP_PREFIX)->text();
      seenEsi = form->control(IDC_ARP_ESI)->text();
      if (ip) form->control(IDC_IP_ADDRESS)->setText(ip);
      if (prefix) form->control(IDC_ARP_PREFIX)->setText(prefix);
      if (esi) form->control(IDC_ARP_ESI)->setText(esi);
      h->clickId(w, button);
    });
  }
  std::string seenIp, seenPrefix, seenEsi;
};

TEST_F(ArpServers, GridShowsTheServersWithTheFirstRowSelected) {
  servers(3);
  DArpServersDlg dlg(page());
  EXPECT_EQ(dlg.caption(), "Classical IP ARP Servers");
  EXPECT_EQ(dlg.grid()->model()->rows(), 3);
  EXPECT_EQ(dlg.grid()->model()->colTitle(2), "Network Prefix");
  // The grid shows each IP in edit form, every octet padded to three places with underscores: 10
  // becomes "_10" and 0 becomes "__0".
  EXPECT_EQ(column(dlg, 1), (std::vector<std::string>{"_10.__0.__0.100", "_10.__0.__0.101", "_10.__0.__0.102"}));
  // Row 3 is server 2; its ESI/selector appears as stored, with no picture applied.
  EXPECT_EQ(column(dlg, 3)[2], "00a03e00000200");
  EXPECT_EQ(dlg.selectedRow(), 1u);
  EXPECT_TRUE(dlg.control(IDC_DLG_MODIFY)->isEnabled());
  EXPECT_TRUE(dlg.control(IDC_DLG_DELETE)->isEnabled());
  EXPECT_TRUE(dlg.control(IDC_DLG_ADD)->isEnabled());
}

TEST_F(ArpServers, WithOneServerDeleteIsGreyAndModifyWorks) {
  servers(1);
  DArpServersDlg dlg(page());
  EXPECT_FALSE(dlg.control(IDC_DLG_DELETE)->isEnabled());
  // Delete is refused from code too while only one server remains.
  dlg.command(IDC_DLG_DELETE);  // does nothing below two
  EXPECT_EQ(dlg.record().serverCount, 1);
  scriptEntry(IDC_DLG_OK, "192.168.1.7", "390000000000000000000000ab", "0102030405060a");
  dlg.command(IDC_DLG_MODIFY);
  EXPECT_EQ(seenIp, "_10.__0.__0.100");
  // Plain stored digits are spread over the prefix and ESI pictures, which insert their
  // separators.
  EXPECT_EQ(seenPrefix, "47:00:79:00:00:00:00:00:00:00:00:00:00");  // stored digits shown in the picture
  EXPECT_EQ(seenEsi, "00:a0:3e:00:00:00-00");
  EXPECT_EQ(dlg.record().serverIp[0].str(), "192.168.1.7");
  EXPECT_EQ(dlg.record().serverPrefix[0].str(), "390000000000000000000000ab");
  EXPECT_EQ(column(dlg, 1)[0], "192.168.__1.__7");
  // The entry's OK changed only the list's private record.
  EXPECT_EQ(xferBuffers.ip1577.serverIp[0].str(), "10.0.0.100");  // only the list's OK writes back
  dlg.command(IDC_DLG_OK);
  EXPECT_EQ(xferBuffers.ip1577.serverIp[0].str(), "192.168.1.7");
  EXPECT_EQ(xferBuffers.ip1577.serverEsiSel[0].str(), "0102030405060a");
}

TEST_F(ArpServers, AddIsPrefilledFromTheLastServerAndOnlyOkAppends) {
  servers(2);
  DArpServersDlg dlg(page());
  scriptEntry(IDC_DLG_CANCEL);
  dlg.command(IDC_DLG_ADD);
  // Add prefills from server 1, the last one, while the new slot 2 is still empty.
  EXPECT_EQ(seenIp, "_10.__0.__0.101");
  EXPECT_EQ(seenEsi, "00:a0:3e:00:00:01-00");
  // Cancel in the entry leaves the count and the grid unchanged.
  EXPECT_EQ(dlg.record().serverCount, 2);
  EXPECT_EQ(dlg.grid()->model()->rows(), 2);

  scriptEntry(IDC_DLG_OK, "10.0.0.9");
  dlg.command(IDC_DLG_ADD);
  EXPECT_EQ(dlg.record().serverCount, 3);
  EXPECT_EQ(column(dlg, 1), (std::vector<std::string>{"_10.__0.__0.100", "_10.__0.__0.101", "_10.__0.__0.__9"}));
  // Only the IP was typed, so the new server keeps the prefix prefilled from server 1.
  EXPECT_EQ(dlg.record().serverPrefix[2], dlg.record().serverPrefix[1]);  // the prefill kept
}

TEST_F(ArpServers, AtSixteenAddIsGreyAndADeleteKeepsTheOthersInOrder) {
  servers(16);
  const IP1577XferBuffer before = xferBuffers.ip1577;
  DArpServersDlg dlg(page());
  EXPECT_FALSE(dlg.control(IDC_DLG_ADD)->isEnabled());
  // At MAX_ARP_SERVERS onAdd returns before any entry dialog opens, so no modal is left waiting.
  dlg.command(IDC_DLG_ADD);  // refused even when pressed from code
  EXPECT_EQ(strayModals(), 0);
  // Column 2, row 5: row 5 is server 4.
  h->selectCell(dlg.grid(), 2, 5);
  EXPECT_EQ(dlg.selectedRow(), 5u);
  dlg.command(IDC_DLG_DELETE);
  EXPECT_TRUE(dlg.control(IDC_DLG_ADD)->isEnabled());
  dlg.command(IDC_DLG_OK);
  const IP1577XferBuffer& x = xferBuffers.ip1577;
  EXPECT_EQ(x.serverCount, 15);
  for (int i = 0; i < 15; ++i) {
    // After server 4 is deleted, slots 0..3 keep their servers and slots 4..14 hold the former
    // 5..15.
    const int from = i < 4 ? i : i + 1;
    EXPECT_EQ(x.serverIp[i], before.serverIp[from]) << i;
    EXPECT_EQ(x.serverPrefix[i], before.serverPrefix[from]) << i;
    EXPECT_EQ(x.serverEsiSel[i], before.serverEsiSel[from]) << i;
  }
  // The vacated last slot is emptied rather than left as a copy.
  EXPECT_TRUE(x.serverIp[15].isNull());
  EXPECT_TRUE(x.serverPrefix[15].isNull());
  EXPECT_TRUE(x.serverEsiSel[15].isNull());
  // Fields outside the server arrays come through the whole-record copy unchanged.
  EXPECT_EQ(x.clientAddr[0], before.clientAddr[0]);
  EXPECT_EQ(x.clientMask[2], before.clientMask[2]);
  EXPECT_EQ(x.enabled, 1);
}

TEST_F(ArpServers, DeletingRowThreeOfFiveMovesFourAndFiveUp) {
  servers(5);
  DArpServersDlg dlg(page());
  // Row 3 is server 2; servers 3 and 4 move up to slots 2 and 3.
  h->selectCell(dlg.grid(), 1, 3);
  dlg.command(IDC_DLG_DELETE);
  EXPECT_EQ(column(dlg, 1), (std::vector<std::string>{"_10.__0.__0.100", "_10.__0.__0.101", "_10.__0.__0.103",
                                                      "_10.__0.__0.104"}));
  // The old last slot, index 4, is cleared.
  EXPECT_TRUE(dlg.record().serverIp[4].isNull());
  EXPECT_EQ(dlg.record().serverCount, 4);
}

TEST_F(ArpServers, CancelAfterAddsAndDeletesLeavesTheTransferRecord) {
  servers(4);
  const IP1577XferBuffer before = xferBuffers.ip1577;
  {
    DArpServersDlg dlg(page());
    // Runs once the list itself is modal: one Add, then the first row deleted twice, then Cancel,
    // leaving 4 + 1 - 2 = 3 servers in the private record.
    h->onNextModal([&](QWidget*) {
      scriptEntry(IDC_DLG_OK, "1.2.3.4");
      dlg.command(IDC_DLG_ADD);
      h->selectCell(dlg.grid(), 1, 1);
      dlg.command(IDC_DLG_DELETE);
      dlg.command(IDC_DLG_DELETE);
      h->clickId(dlg.widget(), IDC_DLG_CANCEL);
    });
    // Cancel ends the list with 0, and xferBuffers stays equal to its earlier copy despite the
    // private edits.
    EXPECT_EQ(dlg.modal(), 0);
    EXPECT_EQ(dlg.record().serverCount, 3);
  }
  EXPECT_TRUE(xferBuffers.ip1577 == before);
  EXPECT_EQ(xferBuffers.ip1577.serverIp[0], before.serverIp[0]);
}

TEST_F(ArpServers, AnEmptyListOpensWithThePagesServerAsItsOneRow) {
  // A count of 0 is clamped to one row, which shows server 0.
  xferBuffers.ip1577.serverCount = 0;
  xferBuffers.ip1577.serverIp[0] = "10.9.9.9";
  DArpServersDlg dlg(page());
  EXPECT_EQ(dlg.grid()->model()->rows(), 1);
  EXPECT_EQ(column(dlg, 1)[0], "_10.__9.__9.__9");
}

using IpClients = DialogTest;

TEST_F(IpClients, ShowsTheSamePlaceholdersBeforeAndAfterAddOrModify) {
  const IP1577XferBuffer before = xferBuffers.ip1577;
  DIpClientDLG dlg(page());
  auto rows = [&] {
    std::vector<std::string> out;
    for (int r = 1; r <= dlg.grid()->model()->rows(); ++r)
      out.push_back(dlg.grid()->model()->text({1, r}) + "|" + dlg.grid()->model()->text({2, r}));
    return out;
  };
  // The client list shows five fixed placeholder rows of address and mask.
  const std::vector<std::string> placeholders(5, "IP ADDRESS GOES HERE|IP MASK GOES HERE");
  EXPECT_EQ(rows(), placeholders);
  EXPECT_EQ(dlg.grid()->model()->colTitle(2), "Subnet Mask");
  // Neither Add nor Modify confirmed with OK changes the rows or the transfer record.
  for (int button : {IDC_DLG_ADD, IDC_DLG_MODIFY}) {
    h->onNextModal([&](QWidget* w) {
      auto* form = dynamic_cast<zForm*>(zWindow::of(w));
      ASSERT_NE(form, nullptr);
      form->control(IDC_CLIENT_IP)->setText("10.1.1.1");
      h->clickId(w, IDC_DLG_OK);
    });
    dlg.command(button);
    EXPECT_EQ(rows(), placeholders);
  }
  dlg.command(IDC_DLG_DELETE);
  EXPECT_EQ(rows(), placeholders);
  // Delete opens no dialog either.
  EXPECT_EQ(strayModals(), 0);
  EXPECT_TRUE(xferBuffers.ip1577 == before);
}

TEST_F(IpClients, EntryChecksTheAddressWhenItsFieldIsLeft) {
  ipCheckCount = 0;
  DIpClntEntryDlg entry(page());
  EXPECT_EQ(entry.caption(), "Enter Client IP Address");
  entry.control(IDC_CLIENT_IP)->setText("10.0.0.300");
  // Focusing the IP field and then the mask field makes the IP field lose focus, which runs the
  // address check.
  h->focus(entry.item(IDC_CLIENT_IP));
  h->focus(entry.item(IDC_CLIENT_MASK));
  // An octet of 300 brings up the single range warning.
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Out of Range: IP Octets must be in the range 0..255"});
  ipCheckCount = 0;
  entry.control(IDC_CLIENT_IP)->setText("10.0.0.3");
  h->focus(entry.item(IDC_CLIENT_IP));
  h->focus(entry.item(IDC_CLIENT_MASK));
  EXPECT_EQ(entry.control(IDC_CLIENT_IP)->text(), "_10.__0.__0.__3");
  // The valid address is shown in padded edit form and adds no second box.
  EXPECT_EQ(boxes->shown().size(), 1u);
}
}  // namespace
