// The classical-IP PVC dialog on the offscreen platform: what it opens
// with, the ABR refusal, the VCI and rate limits, the display unit, and
// that only OK writes the edit record.
#include "applet/setup/dialogs/ip_pvc_dlg.h"

#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/setup/dialogs/dialogs_testing.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/edit.h"

namespace {
using dialogs_test::DialogTest;
using IpPvc = DialogTest;

// A writable view of the board data, so tests can change abrCapable before a dialog is built.
BoardInfo& board() { return xferBuffers.phy.boardInfo; }

TEST_F(IpPvc, OpensWithTheRecordAndItsRateHeldWithinBounds) {
  struct Case {
    const char* name;
    std::uint32_t pcr, want;
    bool pressed;
  };
  // Each case sets only PCR and builds a fresh dialog. It then checks the held cell count, the
  // rate field's text in Cells/s, and whether the line-rate button is pressed (only at 352768).
  const Case cases[] = {
      {"1 PCR 0", 0, 352768, true},
      {"2 above the line rate", 999999, 352768, true},
      {"3 below 1454", 12, 1454, false},
      {"4 in range", 40000, 40000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ipPvcEditRecord.traffic.PCR = c.pcr;
    DIpPvcDLG dlg(page());
    EXPECT_EQ(dlg.rate().cells, c.want);
    EXPECT_EQ(textOf(dlg, IDC_IP_RATE), std::to_string(c.want));
    EXPECT_EQ(ctl<zBitmapButton>(dlg, IDC_LINE_RATE)->check(), c.pressed);
  }
  // The address and encapsulation are set after the loop, so this last dialog also checks the
  // address picture and the LLC/SNAP radio.
  ipPvcEditRecord.Addr.parse("10.1.2.3");
  ipPvcEditRecord.Encap = 1;
  DIpPvcDLG dlg(page());
  EXPECT_EQ(dlg.caption(), "PVC Settings");
  // The dotted text is typed into the picture, each number at its group's start.
  EXPECT_EQ(textOf(dlg, IDC_IP_ADDRESS), "10_.1__.2__.3__");
  EXPECT_EQ(textOf(dlg, IDC_VCI), "32");
  EXPECT_EQ(textOf(dlg, IDC_SERVICE), "UBR");
  EXPECT_EQ(textOf(dlg, IDC_RATE_UNIT), "Cells/s");
  EXPECT_TRUE(ctl<zRadioButton>(dlg, IDC_LLC_SNAP)->check());
  EXPECT_TRUE(boxes->shown().empty());  // construction runs no check
  // OK reads the placeholder-filled text back into octets. The first and last octets and a zero
  // error show the round trip is exact.
  dlg.command(IDC_DLG_OK);
  EXPECT_EQ((std::vector<int>{ipPvcEditRecord.Addr.octets[0], ipPvcEditRecord.Addr.octets[3]}),
            (std::vector<int>{10, 3}));
  EXPECT_EQ(ipPvcEditRecord.Addr.error, 0);
}

TEST_F(IpPvc, AbrSnapsBackToUbrOnABoardWithoutIt) {
  board().abrCapable = 0;
  {
    DIpPvcDLG dlg(page());
    choose(dlg, IDC_SERVICE, 0);
    EXPECT_EQ(textOf(dlg, IDC_SERVICE), "UBR");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Notice: This Adapter does not support ABR"});
    EXPECT_EQ(boxes->shown()[0].flags & MB_ICONMASK, MB_ICONWARNING);
  }
  board().abrCapable = 1;
  DIpPvcDLG dlg(page());
  choose(dlg, IDC_SERVICE, 0);
  EXPECT_EQ(textOf(dlg, IDC_SERVICE), "ABR");
  dlg.command(IDC_DLG_OK);
  // ABR at index 0 is stored as Srv_Cls 2. The box count still being 1 shows the ABR-capable board
  // produced no further warning.
  EXPECT_EQ(ipPvcEditRecord.traffic.Srv_Cls, 2);
  EXPECT_EQ(boxes->shown().size(), 1u);
}

TEST_F(IpPvc, VciAboveTheBoardsLimitPutsThePreviousOneBack) {
  ipPvcEditRecord.VC = 2000;  // above what this board takes (max_vc 1024)
  DIpPvcDLG dlg(page());
  auto* vci = ctl<zEditBase>(dlg, IDC_VCI);
  vci->setText("5000");
  EXPECT_EQ(vci->text(), "1023");  // the previous value, lowered to the bound
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Notice: Maximum value allowed is 1023."});
  vci->setText("100");
  EXPECT_EQ(vci->text(), "100");
  dlg.command(IDC_DLG_OK);
  EXPECT_EQ(ipPvcEditRecord.VC, 100);
}

TEST_F(IpPvc, RateChecksWhileTypingAndWhenLeft) {
  ipPvcEditRecord.traffic.PCR = 50000;
  DIpPvcDLG dlg(page());
  auto* rate = ctl<zEditBase>(dlg, IDC_IP_RATE);
  rate->setText("400000");
  // 400000 is above the line rate, so the previous value 50000 goes back into the field.
  EXPECT_EQ(rate->text(), "50000");
  rate->setText("100");  // no minimum while typing
  EXPECT_EQ(rate->text(), "100");
  // Focusing the rate field and then the VCI field makes the rate lose focus, which runs the leave
  // check with its 1454 minimum.
  h->focus(dlg.item(IDC_IP_RATE));
  h->focus(dlg.item(IDC_VCI));
  EXPECT_EQ(rate->text(), "1454");
  // Two boxes result: the maximum from typing 400000 and the minimum on leaving at 100.
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Notice: Maximum Line Rate is 352768 Cell/s.",
                                                  "Notice: Minimum Rate allowed is 1454 Cell/s."}));
  // The exact line rate presses the button and one cell less releases it; the check keeps the
  // button in step while typing.
  rate->setText("352768");
  EXPECT_TRUE(ctl<zBitmapButton>(dlg, IDC_LINE_RATE)->check());
  rate->setText("352767");
  EXPECT_FALSE(ctl<zBitmapButton>(dlg, IDC_LINE_RATE)->check());
  dlg.command(IDC_LINE_RATE);
  EXPECT_EQ(rate->text(), "352768");
  EXPECT_TRUE(ctl<zBitmapButton>(dlg, IDC_LINE_RATE)->check());
}

TEST_F(IpPvc, AnOctetAbove255IsReportedWhenTheAddressIsLeft) {
  // The counter is cleared before and after, so no count carries into or out of this test.
  ipCheckCount = 0;
  DIpPvcDLG dlg(page());
  dlg.control(IDC_IP_ADDRESS)->setText("10.0.0.256");
  h->focus(dlg.item(IDC_IP_ADDRESS));
  h->focus(dlg.item(IDC_VCI));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Out of Range: IP Octets must be in the range 0..255"});
  ipCheckCount = 0;
}

TEST_F(IpPvc, OkAfterAUnitChangeStoresTheSameRateWithTheNewUnitInAllThreeBytes) {
  ipPvcEditRecord.traffic.PCR = 100000;
  // The fourth unit byte is set to a marker value to show store leaves it alone.
  ipPvcEditRecord.Rate_Units.u[3] = 7;
  DIpPvcDLG dlg(page());
  dlg.command(IDC_RATE_UNIT);
  dlg.command(IDC_RATE_UNIT);
  EXPECT_EQ(textOf(dlg, IDC_RATE_UNIT), "Mb/s");
  EXPECT_EQ(textOf(dlg, IDC_IP_RATE), "44");  // 100000 cells/s on OC3c
  // A unit change only redisplays the rate, so it raises no limit box.
  EXPECT_TRUE(boxes->shown().empty());
  dlg.command(IDC_DLG_OK);
  EXPECT_EQ(ipPvcEditRecord.traffic.PCR, 100000u);
  EXPECT_EQ(ipPvcEditRecord.Rate_Units, (rateUnits{{RATE_MBITS, RATE_MBITS, RATE_MBITS, 7}}));
}

TEST_F(IpPvc, OkStoresTheFieldsAndCancelLeavesTheRecordAsItWas) {
  ipPvcEditRecord.Addr.parse("192.168.0.1");
  ipPvcEditRecord.Bcast = 1;
  ipPvcEditRecord.traffic.TBE = 99;
  // The whole record is copied for comparison after Cancel. The address text is compared
  // separately as well.
  const AtmRoutedPvc before = ipPvcEditRecord;
  const std::string beforeText = ipPvcEditRecord.Addr.text;
  // onNextModal queues the typing and the button click to run once modal() starts its loop, so
  // each dialog is driven from inside its own modal run. The lambda returns modal()'s result.
  auto edit = [&](DIpPvcDLG& dlg, int button) {
    h->onNextModal([&, button](QWidget*) {
      ctl<zEditBase>(dlg, IDC_IP_ADDRESS)->setText("10.0.30.4");
      ctl<zEditBase>(dlg, IDC_VCI)->setText("77");
      h->click(dlg.item(IDC_LLC_SNAP));
      h->clickId(dlg.widget(), button);
    });
    return dlg.modal();
  };
  {
    DIpPvcDLG dlg(page());
    EXPECT_EQ(edit(dlg, IDC_DLG_CANCEL), 0);
  }
  EXPECT_EQ(ipPvcEditRecord, before);
  EXPECT_EQ(ipPvcEditRecord.Addr.text, beforeText);

  DIpPvcDLG dlg(page());
  EXPECT_EQ(edit(dlg, IDC_DLG_OK), 1);
  const AtmRoutedPvc& r = ipPvcEditRecord;
  EXPECT_EQ((std::vector<int>{r.Addr.octets[0], r.Addr.octets[1], r.Addr.octets[2], r.Addr.octets[3]}),
            (std::vector<int>{10, 0, 30, 4}));
  EXPECT_EQ(r.VC, 77);
  EXPECT_EQ(r.Encap, 1);
  // Broadcast and TBE have no control in this dialog, so OK writes them back unchanged.
  EXPECT_EQ(r.Bcast, 1);  // passes through
  EXPECT_EQ(r.traffic.TBE, 99u);
}
}  // namespace
