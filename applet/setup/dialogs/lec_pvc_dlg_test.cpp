// The LEC PVC dialog on the offscreen platform: what it opens with, the ABR
// rule, the rate and number limits, the ADTF field, the SVC-defaults mode,
// Use Defaults, and that only OK writes the edit record.
#include "applet/setup/dialogs/lec_pvc_dlg.h"

#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/setup/dialogs/dialogs_testing.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/edit.h"

namespace {
using dialogs_test::DialogTest;
using dialogs_test::resetLimitCounters;
using LecPvc = DialogTest;

// Drives DLecPvcDLG on the offscreen platform through the shared DialogTest fixture; board()
// returns a reference into the working transfer copy so a test can set the board's limits, such as
// abrCapable, before the dialog is built. Each test seeds lecPvcEditRecord, constructs the dialog
// (whose constructor already loads and corrects the values), then works its controls with setText,
// leave, choose and command. The checks cover control texts, the Notice boxes collected by the
// fixture, and the record, which only OK writes.
BoardInfo& board() { return xferBuffers.phy.boardInfo; }

// Construction alone corrects the record's rates. A PCR of 0 or above the line rate becomes 352768
// and presses the line-rate button. A PCR below 1454 is raised to 1454. MCR and ICR are capped at
// PCR, and ICR is raised to MCR. In case 4, PCR 20000 caps MCR 30000 and ICR 40000 at 20000. In
// case 5, ICR 3000 is raised to MCR 5000.
TEST_F(LecPvc, OpensWithTheRecordsRatesHeldWithinTheirBounds) {
  struct Case {
    const char* name;
    std::uint32_t pcr, mcr, icr;
    std::uint32_t wantPcr, wantMcr, wantIcr;
    bool pressed;
  };
  const Case cases[] = {
      {"1 PCR 0 is the line rate", 0, 0, 0, 352768, 0, 0, true},
      {"2 PCR above the line rate", 400000, 0, 0, 352768, 0, 0, true},
      {"3 PCR below 1454", 1000, 0, 0, 1454, 0, 0, false},
      {"4 MCR and ICR above PCR come down", 20000, 30000, 40000, 20000, 20000, 20000, false},
      {"5 ICR below MCR goes up", 20000, 5000, 3000, 20000, 5000, 5000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lecPvcEditRecord.traffic.PCR = c.pcr;
    lecPvcEditRecord.traffic.MCR = c.mcr;
    lecPvcEditRecord.traffic.ICR = c.icr;
    // No modal loop is needed: the constructor has already loaded and checked the values, so they
    // can be read straight away.
    DLecPvcDLG dlg(page(), DLecPvcDLG::ADD_PVC, 1, 1);
    EXPECT_EQ(dlg.pcr().cells, c.wantPcr);
    EXPECT_EQ(dlg.mcr().cells, c.wantMcr);
    EXPECT_EQ(dlg.icr().cells, c.wantIcr);
    EXPECT_EQ(textOf(dlg, IDC_LEC_PCR), std::to_string(c.wantPcr));
    EXPECT_EQ(textOf(dlg, IDC_LEC_ICR), std::to_string(c.wantIcr));
    // The button is pressed only when PCR ended at the line rate, which is cases 1 and 2.
    EXPECT_EQ(ctl<zBitmapButton>(dlg, IDC_LINE_RATE)->check(), c.pressed);
  }
}

TEST_F(LecPvc, LoadsTheRecordIntoItsFieldsAndCaption) {
  AtmBridgedPvc& r = lecPvcEditRecord;
  const std::uint8_t mac[6] = {0x00, 0xa0, 0x3e, 0x12, 0x34, 0x56};
  std::copy(mac, mac + 6, r.Addr.bytes);
  r.VC = 77;
  r.Encap = 1;
  r.Bcast = 1;
  // ADTF_n counts hundredths: 7 is shown as "0.07", just as 1023 is shown as "10.23" in the ADTF
  // test below.
  r.traffic.ADTF_n = 7;
  r.traffic.NRM_n = 2;
  r.Rate_Units.u[0] = RATE_MBITS;
  DLecPvcDLG dlg(page(), DLecPvcDLG::MODIFY_PVC, 1, 1);
  EXPECT_EQ(dlg.caption(), "Modify PVC Settings");
  EXPECT_EQ(textOf(dlg, IDC_LEC_MAC), "00:a0:3e:12:34:56");
  EXPECT_EQ(textOf(dlg, IDC_VCI), "77");
  EXPECT_TRUE(ctl<zRadioButton>(dlg, IDC_LLC_SNAP)->check());
  EXPECT_TRUE(ctl<zCheckBox>(dlg, IDC_LEC_BROADCAST)->check());
  EXPECT_EQ(textOf(dlg, IDC_LEC_ADTF), "0.07");
  // The list shows "8" for a stored NRM_n of 2, so the record holds a list position, not the text.
  EXPECT_EQ(ctl<zComboBoxStatic>(dlg, IDC_LEC_NRM)->text(), "8");
  EXPECT_EQ(textOf(dlg, IDC_RATE_UNIT), "Mb/s");
  // Only PCR's unit was set to Mb/s, and the line rate of 352768 cells/s is shown as 155.
  EXPECT_EQ(textOf(dlg, IDC_LEC_PCR), "155");  // 352768 cells/s on OC3c
  // The list has two entries; index 0 is ABR, as the next test chooses it.
  EXPECT_EQ(ctl<zComboBoxStatic>(dlg, IDC_SERVICE)->count(), 2);
  EXPECT_EQ(ctl<zComboBoxStatic>(dlg, IDC_SERVICE)->text(), "UBR");
  EXPECT_TRUE(dlg.control(IDC_LEC_DEFAULT)->isEnabled());
}

// When both checks fail (case 3), the board's message is shown, not the V2 one.
TEST_F(LecPvc, AbrIsRefusedWithTheReasonAndFallsBackToUbr) {
  struct Case {
    const char* name;
    int abrCapable, v2;
    const char* message;  // null: ABR stays
  };
  const Case cases[] = {
      {"1 board without ABR", 0, 1, "This Adapter does not support ABR"},
      {"2 client not V2", 1, 0, "Client must be LANE V2 Capable for ABR support"},
      {"3 both", 0, 0, "This Adapter does not support ABR"},
      {"4 ABR board, V2 client", 1, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshBoxes();
    board().abrCapable = c.abrCapable;
    DLecPvcDLG dlg(page(), DLecPvcDLG::ADD_PVC, 1, c.v2);
    // Building the dialog raises no box here, because the record starts as UBR.
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_FALSE(dlg.control(IDC_LEC_MCR)->isEnabled());  // UBR: the ABR group is grey
    // Index 0 is ABR; a refusal puts the list back on UBR.
    choose(dlg, IDC_SERVICE, 0);
    auto* service = ctl<zComboBoxStatic>(dlg, IDC_SERVICE);
    if (c.message) {
      EXPECT_EQ(service->text(), "UBR");
      ASSERT_EQ(boxes->shown().size(), 1u);
      EXPECT_EQ(boxes->shown()[0].text, c.message);
      EXPECT_EQ(boxes->shown()[0].caption, "Notice");
      EXPECT_EQ(boxes->shown()[0].flags & MB_ICONMASK, MB_ICONWARNING);
      // Use Defaults belongs to the ABR group, so it greys out again after the fallback.
      EXPECT_FALSE(dlg.control(IDC_LEC_DEFAULTS)->isEnabled());
    } else {
      EXPECT_EQ(service->text(), "ABR");
      EXPECT_TRUE(boxes->shown().empty());
      EXPECT_TRUE(dlg.control(IDC_LEC_MCR)->isEnabled());
      EXPECT_TRUE(dlg.control(IDC_LEC_RDF)->isEnabled());
      dlg.command(IDC_DLG_OK);
      // Srv_Cls 2 is what OK stores for ABR.
      EXPECT_EQ(lecPvcEditRecord.traffic.Srv_Cls, 2);
    }
  }
}

// The refusal also fires while loading a stored ABR record, not only when ABR is chosen, and OK
// then stores 3, the UBR value.
TEST_F(LecPvc, AnAbrRecordOfAClientThatIsNotV2OpensWithTheMessage) {
  lecPvcEditRecord.traffic.Srv_Cls = 2;
  DLecPvcDLG dlg(page(), DLecPvcDLG::MODIFY_PVC, 1, 0);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Notice: Client must be LANE V2 Capable for ABR support"});
  EXPECT_EQ(ctl<zComboBoxStatic>(dlg, IDC_SERVICE)->text(), "UBR");
  dlg.command(IDC_DLG_OK);
  EXPECT_EQ(lecPvcEditRecord.traffic.Srv_Cls, 3);
}

TEST_F(LecPvc, RateLimitsPutThePreviousValueBackWithTheNotice) {
  // The whole traffic block starts from a value-initialised trafficParams before the ABR values
  // are set.
  lecPvcEditRecord.traffic = trafficParams();
  lecPvcEditRecord.traffic.Srv_Cls = 2;
  lecPvcEditRecord.traffic.PCR = 100000;
  lecPvcEditRecord.traffic.MCR = 50000;
  lecPvcEditRecord.traffic.ICR = 60000;
  DLecPvcDLG dlg(page(), DLecPvcDLG::MODIFY_PVC, 1, 1);
  auto* pcr = ctl<zEditBase>(dlg, IDC_LEC_PCR);
  auto* icr = ctl<zEditBase>(dlg, IDC_LEC_ICR);

  // A keystroke that breaks a limit puts back the last accepted value, and the rate keeps that
  // value too.
  pcr->setText("400000");  // above the line rate while typing
  EXPECT_EQ(pcr->text(), "100000");
  EXPECT_EQ(dlg.pcr().cells, 100000u);
  // The Notice counter runs across fields: ICR 200000 is the second violation in a row, so it is
  // refused without a box.
  icr->setText("200000");  // above PCR: the second violation running shows nothing
  EXPECT_EQ(icr->text(), "60000");
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Notice: Maximum Line Rate is 352768 Cell/s."});
  // An accepted value resets the count, so the next refusal shows a box naming PCR as the limit.
  icr->setText("70000");  // a good value starts the count again
  icr->setText("200000");
  EXPECT_EQ(icr->text(), "70000");
  EXPECT_EQ(boxTexts().back(), "Notice: Maximum Rate (PCR above) is 100000 Cell/s.");

  // Leaving ICR below MCR raises it back; leaving PCR below 1454 too.
  icr->setText("1000");
  // leave() moves focus to TBE, which runs the check done on leaving. ICR 1000 is below MCR 50000,
  // so it is raised back to 50000.
  leave(dlg, IDC_LEC_ICR, IDC_LEC_TBE);
  EXPECT_EQ(icr->text(), "50000");
  pcr->setText("100");
  // Leaving PCR at 100 raises it to 1454 with a Notice, and the new PCR then pulls MCR (50000) and
  // ICR down to 1454.
  leave(dlg, IDC_LEC_PCR, IDC_LEC_TBE);
  EXPECT_EQ(pcr->text(), "1454");
  EXPECT_EQ(boxTexts().back(), "Notice: Minimum Rate allowed is 1454 Cell/s.");
  // ... which lowers MCR and ICR to the new PCR.
  EXPECT_EQ(dlg.mcr().cells, 1454u);
  EXPECT_EQ(textOf(dlg, IDC_LEC_MCR), "1454");
  EXPECT_EQ(textOf(dlg, IDC_LEC_ICR), "1454");
}

// Lowering PCR under MCR and ICR is not refused. Leaving the field lowers both to 20000 without
// any box, and OK stores all three.
TEST_F(LecPvc, LoweringPcrBelowMcrAndLeavingLowersMcrAndIcr) {
  lecPvcEditRecord.traffic.PCR = 100000;
  lecPvcEditRecord.traffic.MCR = 50000;
  lecPvcEditRecord.traffic.ICR = 80000;
  DLecPvcDLG dlg(page(), DLecPvcDLG::MODIFY_PVC, 1, 1);
  ctl<zEditBase>(dlg, IDC_LEC_PCR)->setText("20000");
  leave(dlg, IDC_LEC_PCR, IDC_VCI);
  EXPECT_EQ(textOf(dlg, IDC_LEC_MCR), "20000");
  EXPECT_EQ(textOf(dlg, IDC_LEC_ICR), "20000");
  EXPECT_TRUE(boxes->shown().empty());
  dlg.command(IDC_DLG_OK);
  EXPECT_EQ(lecPvcEditRecord.traffic.PCR, 20000u);
  EXPECT_EQ(lecPvcEditRecord.traffic.MCR, 20000u);
  EXPECT_EQ(lecPvcEditRecord.traffic.ICR, 20000u);
}

// VCI is checked on every keystroke against max_vc: 1024 is refused, because 1023 is the highest
// allowed, and the field returns to 40.
TEST_F(LecPvc, NumberFieldsTypingAndLeaving) {
  lecPvcEditRecord.VC = 40;
  lecPvcEditRecord.traffic.Srv_Cls = 2;
  DLecPvcDLG dlg(page(), DLecPvcDLG::ADD_PVC, 1, 1);
  auto* vci = ctl<zEditBase>(dlg, IDC_VCI);
  vci->setText("1024");  // max_vc is 1024
  EXPECT_EQ(vci->text(), "40");
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Notice: Maximum value allowed is 1023."});

  auto* tbe = ctl<zEditBase>(dlg, IDC_LEC_TBE);
  // TBE's minimum is checked only on leaving, so 0 stays while typing. On leaving it is refused
  // and the field returns to its previous value, 16777215.
  tbe->setText("0");  // accepted while typing ...
  EXPECT_EQ(tbe->text(), "0");
  EXPECT_EQ(boxes->shown().size(), 1u);
  leave(dlg, IDC_LEC_TBE, IDC_VCI);  // ... refused when the field is left
  EXPECT_EQ(tbe->text(), "16777215");
  EXPECT_EQ(boxTexts().back(), "Notice: Minimum value allowed is 1.");
}

// ADTF is completed to two decimals and checked against 10.23 only when the field is left. Case 3
// is refused, and the field returns to 0.50, the value it had. Case 4, with no point, is read as
// whole seconds, so 2 becomes 200 hundredths.
TEST_F(LecPvc, AdtfIsCompletedAndCheckedWhenLeft) {
  struct Case {
    const char* name;
    const char* typed;
    const char* shown;
    std::uint16_t stored;
    const char* message;  // null: none
  };
  const Case cases[] = {
      {"1 one digit after the point", "1.5", "1.50", 150, nullptr},
      {"2 the largest", "10.23", "10.23", 1023, nullptr},
      {"3 above 10.23", "10.24", "0.50", 50, "Notice: Maximum value allowed is 10.23."},
      {"4 no point: whole seconds", "2", "2.00", 200, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshBoxes();
    // The counters and the record are reset on each pass, so every case's first refusal shows a
    // box and no earlier OK carries over.
    resetLimitCounters();
    initLecPvcEditRecord();
    lecPvcEditRecord.traffic.Srv_Cls = 2;
    DLecPvcDLG dlg(page(), DLecPvcDLG::ADD_PVC, 1, 1);
    auto* adtf = ctl<zEditBase>(dlg, IDC_LEC_ADTF);
    adtf->setText(c.typed);
    leave(dlg, IDC_LEC_ADTF, IDC_LEC_TBE);
    EXPECT_EQ(adtf->text(), c.shown);
    if (c.message) EXPECT_EQ(boxTexts(), std::vector<std::string>{c.message});
    else EXPECT_TRUE(boxes->shown().empty());
    dlg.command(IDC_DLG_OK);
    EXPECT_EQ(lecPvcEditRecord.traffic.ADTF_n, c.stored);
  }
}

// Each press steps PCR's unit from Cells/s through Kb/s, Mb/s and bits/s back to Cells/s. Only the
// shown text changes, while the cells stay 100000.
TEST_F(LecPvc, UnitButtonsChangeTheShownValueNotTheRate) {
  lecPvcEditRecord.traffic.PCR = 100000;
  DLecPvcDLG dlg(page(), DLecPvcDLG::ADD_PVC, 1, 1);
  const char* captions[] = {"Kb/s", "Mb/s", "bits/s", "Cells/s"};
  for (const char* caption : captions) {
    dlg.command(IDC_RATE_UNIT);
    EXPECT_EQ(textOf(dlg, IDC_RATE_UNIT), caption);
    EXPECT_EQ(dlg.pcr().cells, 100000u);
  }
  // The fifth press lands on Kb/s, where 100000 cells/s are shown as 44030.
  dlg.command(IDC_RATE_UNIT);  // Kb/s
  EXPECT_EQ(textOf(dlg, IDC_LEC_PCR), "44030");  // 100000 cells/s on OC3c
  // MCR's unit button steps only MCR's unit, so ICR keeps Cells/s in the stored units.
  dlg.command(IDC_LEC_MCR_UNIT);
  // The line-rate button sets PCR to 352768 without a Notice, whatever unit is shown.
  dlg.command(IDC_LINE_RATE);
  EXPECT_TRUE(ctl<zBitmapButton>(dlg, IDC_LINE_RATE)->check());
  dlg.command(IDC_DLG_OK);
  EXPECT_EQ(lecPvcEditRecord.traffic.PCR, 352768u);
  EXPECT_EQ(lecPvcEditRecord.Rate_Units, (rateUnits{{RATE_KBITS, RATE_KBITS, RATE_CELLS, 0}}));
  EXPECT_TRUE(boxes->shown().empty());
}

// A rate shown in Kb/s is its line bits rounded: up from 996 bits past a
// thousand (1558 cells/s are 685999 bits/s on OC3c), down below that.
TEST_F(LecPvc, RatesShownInKbitsRoundTheirLastDigits) {
  const struct {
    std::uint32_t cells;
    const char* shown;
  } cases[] = {
      {1558, "686"},  // 685999 bits/s
      {2069, "911"},  // 910996
      {1935, "851"},  // 851995
      {3250, "1431"},  // 1431000
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cells);
    lecPvcEditRecord.traffic.PCR = c.cells;
    lecPvcEditRecord.Rate_Units.u[0] = RATE_KBITS;
    // MODIFY is used so that the stored Kb/s unit and PCR go through the conversion done when the
    // dialog loads.
    DLecPvcDLG dlg(page(), DLecPvcDLG::MODIFY_PVC, 1, 1);
    EXPECT_EQ(textOf(dlg, IDC_RATE_UNIT), "Kb/s");
    EXPECT_EQ(textOf(dlg, IDC_LEC_PCR), c.shown);
  }
}

// onNextModal runs its callback once the modal loop starts, so the edits happen inside modal(),
// which returns 0 on Cancel and 1 on OK.
TEST_F(LecPvc, OkStoresTheFieldsAndCancelLeavesTheRecordAsItWas) {
  lecPvcEditRecord.traffic.spare1 = 0x5a5a;
  lecPvcEditRecord.Rate_Units.u[3] = 9;
  const AtmBridgedPvc before = lecPvcEditRecord;
  {
    DLecPvcDLG dlg(page(), DLecPvcDLG::ADD_PVC, 1, 1);
    h->onNextModal([&](QWidget*) {
      ctl<zEditBase>(dlg, IDC_LEC_MAC)->setText("02:00:00:00:00:09");
      ctl<zEditBase>(dlg, IDC_VCI)->setText("99");
      h->clickId(dlg.widget(), IDC_DLG_CANCEL);
    });
    EXPECT_EQ(dlg.modal(), 0);
    EXPECT_EQ(dlg.accepted(), 0);
  }
  // The whole record compares equal, so neither loading nor Cancel wrote to it.
  EXPECT_EQ(lecPvcEditRecord, before);

  DLecPvcDLG dlg(page(), DLecPvcDLG::ADD_PVC, 1, 1);
  h->onNextModal([&](QWidget*) {
    ctl<zEditBase>(dlg, IDC_LEC_MAC)->setText("02:00:00:00:00:09");
    ctl<zEditBase>(dlg, IDC_VCI)->setText("99");
    h->click(dlg.item(IDC_LLC_SNAP));
    h->click(dlg.item(IDC_LEC_BROADCAST));
    // Default can be clicked here because pvcOnly is 1.
    h->click(dlg.item(IDC_LEC_DEFAULT));
    h->clickId(dlg.widget(), IDC_DLG_OK);
  });
  EXPECT_EQ(dlg.modal(), 1);
  EXPECT_EQ(dlg.accepted(), 1);
  const AtmBridgedPvc& r = lecPvcEditRecord;
  EXPECT_EQ(formatMacAddress(r.Addr.bytes), std::string("02:00:00:00:00:09"));
  EXPECT_EQ(r.VC, 99);
  EXPECT_EQ(r.Encap, 1);
  EXPECT_EQ(r.Bcast, 1);
  EXPECT_EQ(r.Default, 1);
  // OK writes only the fields the dialog shows: spare1 and the fourth unit survive.
  EXPECT_EQ(r.traffic.spare1, 0x5a5au);  // words the dialog does not show stay
  EXPECT_EQ(r.Rate_Units.u[3], 9);
}

// SVC_DEFAULTS hides the MAC edit and shows the address in a read-only copy. It hides VCI,
// service, encapsulation, broadcast and default, and keeps the ABR group grey. OK stores PCR but
// leaves VC and the address as they were.
TEST_F(LecPvc, SvcDefaultsShowOnlyTheRate) {
  const std::uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
  std::copy(mac, mac + 6, lecPvcEditRecord.Addr.bytes);
  lecPvcEditRecord.VC = 55;
  DLecPvcDLG dlg(page(), DLecPvcDLG::SVC_DEFAULTS, 1, 1);
  EXPECT_EQ(dlg.caption(), "LEC Default Settings");
  EXPECT_FALSE(dlg.control(IDC_LEC_MAC)->isVisible());
  auto* shownMac = ctl<zEditBase>(dlg, IDC_LEC_MAC_SHOWN);
  EXPECT_TRUE(shownMac->isVisible());
  EXPECT_TRUE(shownMac->isReadOnly());
  EXPECT_EQ(shownMac->text(), "01:02:03:04:05:06");
  for (int id : {IDC_LEC_DEFAULT, IDC_LEC_BROADCAST, IDC_ENCAP_GROUP, IDC_LLC_SNAP, IDC_NULL_ENCAP, IDC_VCI,
                 IDC_SERVICE}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(dlg.control(id)->isVisible());
  }
  EXPECT_FALSE(dlg.control(IDC_LEC_MCR)->isEnabled());
  EXPECT_TRUE(dlg.control(IDC_LEC_PCR)->isEnabled());
  ctl<zEditBase>(dlg, IDC_LEC_PCR)->setText("80000");
  dlg.command(IDC_DLG_OK);
  EXPECT_EQ(lecPvcEditRecord.traffic.PCR, 80000u);
  EXPECT_EQ(lecPvcEditRecord.VC, 55);
  EXPECT_EQ(lecPvcEditRecord.Addr.bytes[5], 6);
}

TEST_F(LecPvc, DefaultPvcIsGreyUnlessTheClientIsPvcOnly) {
  // A pvcOnly of 0 greys Default but leaves it visible.
  DLecPvcDLG dlg(page(), DLecPvcDLG::ADD_PVC, 0, 1);
  EXPECT_FALSE(dlg.control(IDC_LEC_DEFAULT)->isEnabled());
  EXPECT_TRUE(dlg.control(IDC_LEC_DEFAULT)->isVisible());
}

// Use Defaults sets MCR to 0, makes ICR equal to PCR in PCR's unit (Mb/s here), sets ADTF to 0.50,
// TBE and FRTT to 16777215, and the five lists to positions 4, 7, 3, 15 and 11. MCR keeps its own
// unit.
TEST_F(LecPvc, UseDefaultsRestoresTheAbrFactorySettings) {
  trafficParams& t = lecPvcEditRecord.traffic;
  t.Srv_Cls = 2;
  t.PCR = 100000;
  t.MCR = 5000;
  t.ICR = 7000;
  t.TBE = 10;
  t.FRTT = 20;
  t.ADTF_n = 900;
  t.NRM_n = t.TRM_n = t.CDF_n = t.RIF_n = t.RDF_n = 0;
  lecPvcEditRecord.Rate_Units = rateUnits{{RATE_MBITS, RATE_KBITS, RATE_KBITS, 0}};
  DLecPvcDLG dlg(page(), DLecPvcDLG::MODIFY_PVC, 1, 1);
  dlg.command(IDC_LEC_DEFAULTS);
  EXPECT_EQ(textOf(dlg, IDC_LEC_MCR), "0");
  EXPECT_EQ(textOf(dlg, IDC_LEC_ICR_UNIT), "Mb/s");
  EXPECT_EQ(textOf(dlg, IDC_LEC_ICR), textOf(dlg, IDC_LEC_PCR));
  EXPECT_EQ(textOf(dlg, IDC_LEC_ADTF), "0.50");
  // Position 15 of the RIF list shows "1".
  EXPECT_EQ(ctl<zComboBoxStatic>(dlg, IDC_LEC_RIF)->text(), "1");
  dlg.command(IDC_DLG_OK);
  EXPECT_EQ(t.MCR, 0u);
  EXPECT_EQ(t.ICR, 100000u);
  EXPECT_EQ(t.TBE, 16777215u);
  EXPECT_EQ(t.FRTT, 16777215u);
  EXPECT_EQ(t.ADTF_n, 50);
  EXPECT_EQ((std::vector<int>{t.NRM_n, t.TRM_n, t.CDF_n, t.RIF_n, t.RDF_n}), (std::vector<int>{4, 7, 3, 15, 11}));
  EXPECT_EQ(lecPvcEditRecord.Rate_Units.u[1], RATE_KBITS);  // MCR keeps its unit
  EXPECT_EQ(lecPvcEditRecord.Rate_Units.u[2], RATE_MBITS);
}
}  // namespace
