// The AAL5 page: counters less their baselines over the simulated driver,
// Clear, writes only on change, the tick rule, the medium and alarm lamps
// per framer family (a scripted framer), and the model's role and state.
#include <gtest/gtest.h>

#include <cstring>

#include "dai/fake_driver_testing.h"
#include "applet/model/atm_devices.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/aal5_page.h"
#include "applet/stats/stats_ids.h"
#include "applet/stats/stats_testing.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/edit.h"

namespace {

// The page's ten counter fields, matching kCounters; the Clear test expects every one of them to
// read 0 right after Clear.
constexpr int kCounterIds[] = {IDC_AAL5_RX_PACKETS,  IDC_AAL5_RX_CELLS,        IDC_AAL5_TX_PACKETS,
                               IDC_AAL5_TX_CELLS,    IDC_AAL5_RX_DROPPED,      IDC_AAL5_RX_FRAME_ERRORS,
                               IDC_AAL5_TX_DROPPED,  IDC_AAL5_INVALID_VPIS,    IDC_AAL5_INVALID_VCIS,
                               IDC_AAL5_RX_CELL_ERRORS};

using Aal5Page = StatsMachine;

// Matches a request record's header primitive and type against one kind. The fake drivers below
// use it to fill only the reply they script and leave every other request answered with its data
// untouched.
bool isKind(FakeDriver::Record& r, dai_kind k) {
  return FakeDriver::header(r).primitive == k.prim && FakeDriver::header(r).type == k.type;
}


// The driver's counters grow with its simulated clock. Two units give 66000 RX cells, so there are
// 33000 per unit, and the three units before opening give the 99000 shown at construction. Packets
// grow by 850 and TX cells by 35000 per unit.
TEST_F(Aal5Page, CountersRestartFromZeroAtClearAndGrowWithTheClock) {
  startDriver();
  advance(3);
  DStatsDlgAAL5PG* page = openAal5(0);
  ASSERT_NE(page, nullptr);
  // Built with a tick: the driver's values, no baseline yet.
  EXPECT_EQ(text(page, IDC_AAL5_RX_CELLS), "99000");
  // On this page the notebook's OK button is Clear, and notebookAlive checks that pressing it left
  // the notebook open.
  notebook_->pressButton(zNotebookDialog::OkId);  // "Clear"
  ASSERT_TRUE(notebookAlive());
  for (int id : kCounterIds) EXPECT_EQ(text(page, id), "0") << id;
  advance(2);
  // advance only moves the driver's values. Nothing new shows until the page's timer fires.
  h.step(10);  // one refresh period
  EXPECT_EQ(text(page, IDC_AAL5_RX_PACKETS), "1700");
  EXPECT_EQ(text(page, IDC_AAL5_RX_CELLS), "66000");
  EXPECT_EQ(text(page, IDC_AAL5_TX_PACKETS), "1800");
  EXPECT_EQ(text(page, IDC_AAL5_TX_CELLS), "70000");
  EXPECT_EQ(text(page, IDC_AAL5_INVALID_VCIS), "0");
}

TEST_F(Aal5Page, SumsOfWordsAndWrapAround) {
  // Four words feed each error sum; a counter that wraps past 2^32 still
  // shows its growth, and one below its baseline goes negative.
  FakeDriver fake;
  // Index i lands at byte 16 + 4·i of the record data, which gives the +offsets noted below.
  std::uint32_t words[25] = {};
  // Only the AAL statistics request gets the scripted words. Every other request is answered with
  // its data as it came.
  fake.answer = [&](FakeDriver::Record& r) {
    if (isKind(r, GET_AAL_DRV_STATS)) std::memcpy(r.data() + 16, words, sizeof words);
    return true;
  };
  // The page asks only while these three shell globals say the device is open and board 0 is
  // present.
  hDevice = fake.handle;
  deviceOpen = 1;
  boardPresent[0] = 1;
  words[10] = 1, words[11] = 2, words[12] = 3, words[13] = 4;  // +40..+52
  words[6] = 10, words[7] = 20, words[8] = 30, words[9] = 40;  // +24..+36
  words[3] = 0xFFFFFFF0u;                                       // +12, about to wrap
  words[19] = 5;                                                // +76
  // Opening the page runs a tick, so the raw sums show at once: frame errors 1+2+3+4 = 10, cell
  // errors 10+20+30+40 = 100, invalid VPIs 5.
  DStatsDlgAAL5PG* page = openAal5(0);
  EXPECT_EQ(text(page, IDC_AAL5_RX_FRAME_ERRORS), "10");
  EXPECT_EQ(text(page, IDC_AAL5_RX_CELL_ERRORS), "100");
  EXPECT_EQ(text(page, IDC_AAL5_INVALID_VPIS), "5");
  // From here each counter shows its growth over the words as they stand now.
  page->clearCounters();
  // 0xFFFFFFF0 + 0x20 wraps to 0x10. The difference 0x10 − 0xFFFFFFF0, taken in 32 bits, is 0x20,
  // which is the 32 expected below.
  words[3] += 0x20;   // wraps to 0x10
  words[13] += 6;     // only one of the four grows
  // 5 becomes 3. Read as a signed 32-bit difference this gives −2, and the same reading gives the
  // wrapped packets their +32.
  words[19] -= 2;     // the driver went back
  h.step(10);
  EXPECT_EQ(text(page, IDC_AAL5_RX_PACKETS), "32");
  EXPECT_EQ(text(page, IDC_AAL5_RX_FRAME_ERRORS), "6");
  EXPECT_EQ(text(page, IDC_AAL5_INVALID_VPIS), "-2");
  // Closes the device in the shell globals so nothing asks through the fake's handle once the fake
  // is gone.
  deviceOpen = 0;
}

// A write fires on_change, so a counter that stays the same must leave its write count at zero.
TEST_F(Aal5Page, OnlyChangedTextsAreWritten) {
  startDriver();
  DStatsDlgAAL5PG* page = openAal5(0);
  int writes = 0, roleWrites = 0;
  static_cast<zEditBase*>(page->control(IDC_AAL5_RX_CELLS))->on_change = [&] { ++writes; };
  static_cast<zEditBase*>(page->control(IDC_AAL5_ROLE))->on_change = [&] { ++roleWrites; };
  const int asked = answered(GET_AAL_DRV_STATS.prim, GET_AAL_DRV_STATS.type);
  // The driver is still asked on every tick, which the answered count shows, even when nothing is
  // redrawn.
  h.step(10);  // the clock stood still: same values
  EXPECT_EQ(answered(GET_AAL_DRV_STATS.prim, GET_AAL_DRV_STATS.type), asked + 1);
  EXPECT_EQ(writes, 0);
  advance(1);
  h.step(10);
  EXPECT_EQ(writes, 1);
  // The role does not change over the two ticks, so it is never rewritten.
  EXPECT_EQ(roleWrites, 0);
}

TEST_F(Aal5Page, NothingHappensWhileTheDeviceIsClosedOrTheAdapterAbsent) {
  startDriver();
  DStatsDlgAAL5PG* page = openAal5(0);
  const std::string shown = text(page, IDC_AAL5_RX_CELLS);
  const std::size_t requests = driver_->journal().size();
  // The driver's values move first, so any refresh would have changed the shown text.
  advance(5);
  // The unary + turns each captureless lambda into a plain function pointer, so both share one
  // initializer_list type.
  for (auto off : {+[] { deviceOpen = 0; }, +[] { boardPresent[0] = 0; }}) {
    off();
    h.step(20);
    // Neither the timer, a direct clear nor the Clear button may reach the driver.
    page->clearCounters();
    notebook_->pressButton(zNotebookDialog::OkId);
    EXPECT_EQ(driver_->journal().size(), requests);
    EXPECT_EQ(text(page, IDC_AAL5_RX_CELLS), shown);
    // Both are restored before the next pass, so each pass tests one condition alone.
    deviceOpen = 1;
    boardPresent[0] = 1;
  }
  // The five units of growth now show.
  h.step(10);  // back: the next tick asks again
  EXPECT_GT(driver_->journal().size(), requests);
  EXPECT_NE(text(page, IDC_AAL5_RX_CELLS), shown);
}

TEST_F(Aal5Page, WithoutTheDeviceAtConstructionThePageNeverAsks) {
  startDriver();
  boardPresent[0] = 0;
  DStatsDlgAAL5PG* page = openAal5(0);
  // The board becomes present only after construction. The page still sends nothing, and role and
  // counters stay empty.
  boardPresent[0] = 1;  // present later: still no information object
  h.step(20);
  EXPECT_EQ(driver_->journal().size(), 0u);
  EXPECT_EQ(text(page, IDC_AAL5_ROLE), "");
  EXPECT_EQ(text(page, IDC_AAL5_RX_CELLS), "");
  // Only the configured framing names the medium meanwhile.
  EXPECT_EQ(text(page, IDC_AAL5_MEDIUM), "Sonet");
}

TEST_F(Aal5Page, RoleStateAndNumberFromTheModel) {
  startDriver();
  // Adapter index 2 is shown as number 3.
  atmDevices.phy[2].rlPrimaryRead = 1;
  atmDevices.phy[2].boardStatus = 1;
  DStatsDlgAAL5PG* page = openAal5(2);
  EXPECT_EQ(text(page, IDC_AAL5_ROLE), "Primary");
  EXPECT_EQ(text(page, IDC_AAL5_STATE), "Inactive");
  EXPECT_EQ(text(page, IDC_AAL5_ADAPTER), "3");
  EXPECT_EQ(text(page, IDC_AAL5_MEDIUM), "OC3c SM");
  atmDevices.phy[2].rlPrimaryRead = 0;
  atmDevices.phy[2].boardStatus = 2;
  // Runs a tick directly, without stepping the harness clock.
  page->onTimer();
  EXPECT_EQ(text(page, IDC_AAL5_ROLE), "Backup");
  EXPECT_EQ(text(page, IDC_AAL5_STATE), "Down");
  // A status outside the known values leaves the state text as it was.
  atmDevices.phy[2].boardStatus = 3;  // unknown: left as it was
  page->onTimer();
  EXPECT_EQ(text(page, IDC_AAL5_STATE), "Down");
}

// ------------------------------------------------------ framer and lamps

struct Lamp {
  // enabled false means the lamp is greyed; lit is the button's check state.
  bool visible, enabled, lit;
};
// kGrey is shown but disabled, as when the framer reply is not valid. kHidden is not shown at all.
constexpr Lamp kLit{true, true, true}, kOff{true, true, false}, kGrey{true, false, false}, kHidden{false, false, false};

struct FramerCase {
  const char* name;
  // phyType picks the medium family, and with it the title and the label set.
  std::uint32_t phyType, valid, carrier;
  // Each word is written at its byte offset after the rest of the reply, so it overrides that
  // field.
  std::vector<std::pair<std::size_t, std::uint32_t>> alarms;  // suni_stats offset, word
  const char* title;
  const char* labels[6];  // null: hidden
  Lamp lamps[6];
  // Whether the tick after opening asks the framer again.
  bool pollsAgain;
};

// Byte offset of a suni_stats field; the macro is undefined once the table ends.
#define AT(f) offsetof(suni_stats, f)
// A lamp is lit while its alarm word is 0 and off when the word is nonzero, whatever its value. In
// the SONET families a loss-of-frame word alone turns LOF, FERF and LOP off, while the DS3 case
// shows the same word changing nothing. An invalid reply greys every lamp and stops the polling.
// The 25 Mb/s lamp follows the carrier and keeps polling even when the reply is not valid.
const FramerCase kFramerCases[] = {
    {"oc3_clear", 2, 1, 1, {}, "OC3c MM", {"LOS:", "LOF:", "OOF:", "FERF:", "AIS:", "LOP:"},
     {kLit, kLit, kLit, kLit, kLit, kLit}, true},
    {"sonet_loss_of_frame", 3, 1, 1, {{AT(rsop_lofe_state), 1}}, "OC3c SM",
     {"LOS:", "LOF:", "OOF:", "FERF:", "AIS:", "LOP:"}, {kLit, kOff, kLit, kOff, kLit, kOff}, true},
    {"sonet_ferf_and_ais", 4, 1, 1, {{AT(rlop_ferf_state), 1}, {AT(rlop_lais_state), 2}}, "155 UTP",
     {"LOS:", "LOF:", "OOF:", "FERF:", "AIS:", "LOP:"}, {kLit, kLit, kLit, kOff, kOff, kLit}, true},
    {"ds3", 5, 1, 1, {{AT(ds3_frmr_idlv_state), 1}, {AT(ds3_frmr_redv_state), 1}, {AT(rsop_lofe_state), 1}},
     "DS3", {"LOS:", "IDL:", "OOF:", "FERF:", "AIS:", "RED:"}, {kLit, kOff, kLit, kLit, kLit, kOff}, true},
    {"e3", 6, 1, 1, {{AT(e3_frmr_febev_state), 3}, {AT(e3_frmr_aisv_state), 1}}, "E3",
     {"LOS:", "FEBE:", "OOF:", "FERF:", "AIS:", nullptr}, {kLit, kOff, kLit, kLit, kOff, kHidden}, true},
    {"unknown_kind", 9, 1, 1, {{AT(rsop_lose_state), 1}}, "Unknown",
     {"LOS:", "LOF:", "OOF:", "FERF:", "AIS:", "LOP:"}, {kOff, kLit, kLit, kLit, kLit, kLit}, true},
    {"not_valid", 2, 0, 1, {}, "OC3c MM", {"LOS:", "LOF:", "OOF:", "FERF:", "AIS:", "LOP:"},
     {kGrey, kGrey, kGrey, kGrey, kGrey, kGrey}, false},
    {"25mb_carrier", 1, 0, 1, {}, "25 Mb/s", {"Link Up", nullptr, nullptr, nullptr, nullptr, nullptr},
     {kLit, kHidden, kHidden, kHidden, kHidden, kHidden}, true},
    {"25mb_no_carrier", 1, 1, 0, {}, "25 Mb/s", {"Link Up", nullptr, nullptr, nullptr, nullptr, nullptr},
     {kOff, kHidden, kHidden, kHidden, kHidden, kHidden}, true},
};
#undef AT

class FramerLamps : public StatsMachine, public ::testing::WithParamInterface<FramerCase> {};

TEST_P(FramerLamps, MediumLabelsAndLamps) {
  const FramerCase& c = GetParam();
  FakeDriver fake;
  int framerAsks = 0;
  // The reply starts as a zeroed suni_stats with the case's type, validity and carrier. The alarm
  // words are written over it at their offsets.
  fake.answer = [&](FakeDriver::Record& r) {
    if (!isKind(r, GET_SUNI_STATS)) return true;
    ++framerAsks;
    suni_stats s{};
    s.phy_type = c.phyType;
    s.valid = c.valid;
    s.carrier_detect = c.carrier;
    std::memcpy(r.data() + 16, &s, sizeof s);
    for (auto [off, word] : c.alarms) std::memcpy(r.data() + 16 + off, &word, 4);
    return true;
  };
  hDevice = fake.handle;
  deviceOpen = 1;
  boardPresent[0] = 1;
  DStatsDlgAAL5PG* page = openAal5(0);
  EXPECT_EQ(text(page, IDC_AAL5_MEDIUM), c.title);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("alarm " + std::to_string(i));
    zWindow* label = page->control(IDC_AAL5_LABEL_FIRST + i);
    EXPECT_EQ(label->isVisible(), c.labels[i] != nullptr);
    if (c.labels[i]) {
      EXPECT_EQ(label->text(), c.labels[i]);
    }
    auto* lamp = static_cast<zBitmapButton*>(page->control(IDC_AAL5_LED_FIRST + i));
    EXPECT_EQ(lamp->isVisible(), c.lamps[i].visible);
    // A hidden lamp's enabled and check states are not compared.
    if (!c.lamps[i].visible) continue;
    EXPECT_EQ(lamp->isEnabled(), c.lamps[i].enabled);
    EXPECT_EQ(lamp->check(), c.lamps[i].lit);
  }
  h.step(10);
  // The framer is asked once at opening and once more at the tick, except where the case stops the
  // polling.
  EXPECT_EQ(framerAsks, c.pollsAgain ? 2 : 1);
  EXPECT_EQ(page->framerPolling(), c.pollsAgain);
  deviceOpen = 0;
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Aal5Page, FramerLamps, ::testing::ValuesIn(kFramerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Aal5Page, TheFirstFramerReplyFixesTheMediumAndLampsMoveOnlyOnChange) {
  FakeDriver fake;
  suni_stats s{};
  // Type 5 is the DS3 family in the table above; 6 is E3.
  s.phy_type = 5;
  s.valid = 1;
  fake.answer = [&](FakeDriver::Record& r) {
    if (isKind(r, GET_SUNI_STATS)) std::memcpy(r.data() + 16, &s, sizeof s);
    return true;
  };
  hDevice = fake.handle;
  deviceOpen = 1;
  boardPresent[0] = 1;
  DStatsDlgAAL5PG* page = openAal5(0);
  auto* los = static_cast<zBitmapButton*>(page->control(IDC_AAL5_LED_FIRST));
  ASSERT_TRUE(los->check());
  // The page goes by the last word it saw, not by the button's state. With the word unchanged, the
  // cleared mark survives the tick.
  los->setCheck(false);  // a mark: the page must not touch an unchanged lamp
  s.phy_type = 6;        // a later reply never changes the medium
  h.step(10);
  EXPECT_EQ(text(page, IDC_AAL5_MEDIUM), "DS3");
  EXPECT_FALSE(los->check());
  s.phy_type = 5;
  // The word changes, so the page writes the lamp off; it stays enabled because the reply is
  // valid.
  s.ds3_frmr_losv_state = 1;
  h.step(10);
  EXPECT_TRUE(los->isEnabled());
  EXPECT_FALSE(los->check());
  los->setCheck(true);
  // The word changes back, so the lamp is written lit.
  s.ds3_frmr_losv_state = 0;
  h.step(10);
  EXPECT_TRUE(los->check());
  deviceOpen = 0;
}

}  // namespace
