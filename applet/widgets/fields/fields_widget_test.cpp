// The fields as widgets through the kit's harness offscreen: typing and the
// keys the fields own, load and store through the form, the IPv4 check when a
// field loses the focus, and the "Notice" of the limit checks.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <sstream>

#include "applet/widgets/fields/fields_testing.h"
#include "applet/widgets/fields/formatted_edit.h"
#include "applet/widgets/fields/limit_checks.h"
#include "applet/widgets/fields/pictures.h"
#include "applet/tests/kit_testing.h"
#include "platform/kit/controls.h"
#include "platform/kit/harness.h"
#include "platform/win32/msgbox.h"

namespace {
using kit::test::Harness;

// Ids of the items put on the form, with kDialog the form's own; cases that need a fresh item each
// round switch between kFirst and kSecond.
constexpr int kDialog = 700, kFirst = 701, kSecond = 702, kThird = 703, kLineRate = 704, kFourth = 705;
using picture::kIp;

// Each case gets its own form and scripted message boxes, and the constructor sets the
// process-wide limit counters back to 0, so violations counted in an earlier case cannot change
// when a Notice opens here.
struct Fields : KitTest {
  zFormDialog dlg{nullptr, kDialog};
  win32::ScriptedMessageBoxes boxes;
  QWidget* item(int id) { return Harness::find(&dlg, id); }

  Fields() { resetLimitCounters(); }
  // Returns the text of every box shown so far, in order, and fails the case for any box that is
  // not a warning captioned "Notice"; a case whose boxes come from the IPv4 check ("Out of Range")
  // must read boxes.shown() instead.
  std::vector<std::string> noticeTexts() const {
    std::vector<std::string> t;
    for (const auto& b : boxes.shown()) {
      EXPECT_EQ(b.caption, "Notice");
      EXPECT_EQ(b.flags & MB_ICONMASK, MB_ICONWARNING);
      t.push_back(b.text);
    }
    return t;
  }
};

TEST_F(Fields, TypingIntoAnIpFieldAndStoringIt) {
  std::string bound = "10.1.2.3";
  auto* ip = new zStringEdit(&dlg, kFirst, &bound, kIp, FMT_PLACEHOLDERS);
  EXPECT_EQ(ip->text(), "10_.1__.2__.3__");
  // 32767 reaches past the end of any text, so the whole field is selected.
  ip->setSelection(0, 32767);
  h.focus(item(kFirst));
  h.type(item(kFirst), "\b");  // the selection goes
  EXPECT_EQ(ip->text(), "___.___.___.___");
  h.type(item(kFirst), "1.2x\r");  // the letter is refused, Enter swallowed
  EXPECT_EQ(ip->text(), "1__.2__.___.___");
  EXPECT_TRUE(dlg.storeData());
  EXPECT_EQ(bound, "1.2..");
}

// What the user selects with the keyboard is replaced by what is typed next,
// as in any edit.
TEST_F(Fields, TypingOverASelectionReplacesIt) {
  using picture::kEsi;
  using picture::kMac;
  using picture::kPrefix;
  const char* const kPrefixTyped = "39:__:__:__:__:__:__:__:__:__:__:__:__";
  // Three ways to select everything; the checks after the switch need each one to leave the
  // selection from 0 to the text's end.
  enum Select { CtrlA, ShiftEndFromStart, ShiftHomeFromEnd };
  const struct {
    const char* picture;
    std::uint32_t style;
    const char* bound;
    Select select;
    const char* typed;
    const char* shown;
  } cases[] = {
      {kIp, FMT_PLACEHOLDERS, "192.168.1.2", CtrlA, "10.3.0.9", "10_.3__.0__.9__"},
      {kIp, 0x280000, "192.168.100.200", CtrlA, "10.3.0.9", "10_.3__.0__.9__"},
      {kIp, FMT_PLACEHOLDERS, "192.168.1.2", ShiftEndFromStart, "7", "7__.___.___.___"},
      {kIp, FMT_PLACEHOLDERS, "192.168.1.2", ShiftHomeFromEnd, "10.3.0.9", "10_.3__.0__.9__"},
      {kMac, 0, "00:60:8c:01:02:03", CtrlA, "aabb", "aa:bb::::"},  // compact: literals stay
      // A prefix's first place takes no 0: the selection goes all the same.
      {kPrefix, 0x2C0000, "47007900000000000000000000", CtrlA, "39", kPrefixTyped},
      {kPrefix, 0x2C0000, "47007900000000000000000000", ShiftEndFromStart, "39", kPrefixTyped},
      {kEsi, 0x2C0000, "00a03e00000100", CtrlA, "aa", "aa:__:__:__:__:__-__"},
  };
  // Each round creates a fresh field, and the id switches between kFirst and kSecond for it.
  int id = kFirst;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bound) + " typed " + c.typed);
    std::string bound = c.bound;
    auto* f = new zStringEdit(&dlg, id, &bound, c.picture, c.style);
    QWidget* w = item(id);
    h.focus(w);
    switch (c.select) {
      // The "\x01" is the character Ctrl+A carries, so the field's character handling sees it as
      // it would from a real keystroke.
      case CtrlA: h.key(w, Qt::Key_A, Qt::ControlModifier, "\x01"); break;
      case ShiftEndFromStart:
        f->setCaret(0);
        h.key(w, Qt::Key_End, Qt::ShiftModifier);
        break;
      case ShiftHomeFromEnd:
        f->setCaret(static_cast<int>(f->text().size()));
        h.key(w, Qt::Key_Home, Qt::ShiftModifier);
        break;
    }
    int s = 0, e = 0;
    f->selection(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, static_cast<int>(f->text().size()));
    h.type(w, c.typed);
    EXPECT_EQ(f->text(), c.shown);
    // Replacing a selection by typing must open no box at all.
    EXPECT_TRUE(boxes.shown().empty());
    id = id == kFirst ? kSecond : kFirst;  // a fresh item for the next case
    // The round's field is deleted before the next one is made.
    delete f;
  }
}

// Esc in a field is the window's: it cancels the dialog, as from any field.
TEST_F(Fields, EscapeCancelsTheDialogAndDeleteKeyDeletes) {
  // The caret is at 0, so Delete removes the first digit and every later digit moves left past the
  // colons, leaving a placeholder at the end: "00:60:8c:01:02:03" becomes "06:08:c0:10:20:3_".
  std::string bound = "00:60:8c:01:02:03";
  auto* mac = new zStringEdit(&dlg, kFirst,
                              &bound, "[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'"
                              "[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)",
                              FMT_PLACEHOLDERS);
  int cancels = 0;
  // The handler counts Cancel commands; processEvents lets anything queued run before the count is
  // read.
  dlg.setCommandHandler(IDCANCEL, [&] { return ++cancels; });
  h.focus(item(kFirst));
  mac->setCaret(0);
  h.key(item(kFirst), Qt::Key_Delete);
  EXPECT_EQ(mac->text(), "06:08:c0:10:20:3_");
  h.key(item(kFirst), Qt::Key_Escape, Qt::NoModifier, "\x1b");
  h.processEvents();
  EXPECT_EQ(cancels, 1);
  // Cancel leaves the field's text as the Delete left it.
  EXPECT_EQ(mac->text(), "06:08:c0:10:20:3_");
}

TEST_F(Fields, ClipboardKeysGoThroughTheFormatter) {
  std::string bound;
  auto* mac = new zStringEdit(&dlg, kFirst, &bound,
                              "[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'"
                              "[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)",
                              FMT_PLACEHOLDERS);
  h.focus(item(kFirst));
  // The clipboard holds the twelve bare digits; the pasted result shows the formatter putting the
  // colons in.
  QGuiApplication::clipboard()->setText("00608c010203");
  h.key(item(kFirst), Qt::Key_V, Qt::ControlModifier, "\x16");
  EXPECT_EQ(mac->text(), "00:60:8c:01:02:03");
  // Cutting the first two digits puts "00" on the clipboard and deletes through the formatter, so
  // the other pairs move left and the last pair is left as placeholders.
  mac->setSelection(0, 2);
  h.key(item(kFirst), Qt::Key_X, Qt::ControlModifier, "\x18");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "00");
  EXPECT_EQ(mac->text(), "60:8c:01:02:03:__");
}

// The clipboard keys swallow only their own character, not the next key's:
// a separator typed right after a paste reaches the formatter.
TEST_F(Fields, TheKeyAfterAPasteIsTyped) {
  std::string bound;
  auto* ip = new zStringEdit(&dlg, kFirst, &bound, kIp, FMT_PLACEHOLDERS);
  h.focus(item(kFirst));
  // Ctrl+V sets swallowChar, and the next character to arrive, the paste's own "\x16", clears it;
  // the "." typed afterwards must therefore reach the formatter and move on to the second octet.
  QGuiApplication::clipboard()->setText("10");
  h.key(item(kFirst), Qt::Key_V, Qt::ControlModifier, "\x16");
  EXPECT_EQ(ip->text(), "10_.___.___.___");
  h.type(item(kFirst), ".3");
  EXPECT_EQ(ip->text(), "10_.3__.___.___");
}

// The "####" format holds four digits, so 12345 loads as "1234". FMT_ALL_FILLED makes storeData
// fail while "99" fills only two of the three places, and value stays 12345 after the failed
// store. Typing 7 at caret 0 pushes the last digit out: "1234" becomes "7123".
TEST_F(Fields, NumberFieldLoadsValidatesAndStores) {
  std::uint32_t value = 12345, vpi = 99;
  auto* n = new zUnsignedIntEdit(&dlg, kFirst, &value, "####", 0);
  auto* v = new zUnsignedLongEdit(&dlg, kSecond, &vpi, "###", FMT_ALL_FILLED);
  EXPECT_EQ(n->text(), "1234");
  EXPECT_EQ(v->text(), "99");
  EXPECT_FALSE(dlg.storeData());  // 99 fills two of three positions
  EXPECT_EQ(value, 12345u);
  h.focus(item(kSecond));
  v->setCaret(2);
  h.type(item(kSecond), "9");
  EXPECT_EQ(v->text(), "999");
  h.focus(item(kFirst));
  n->setCaret(0);
  h.type(item(kFirst), "7");
  EXPECT_EQ(n->text(), "7123");
  EXPECT_TRUE(dlg.storeData());
  EXPECT_EQ(value, 7123u);
  EXPECT_EQ(vpi, 999u);
}

TEST_F(Fields, IpCheckRunsWhenTheFieldLosesTheFocus) {
  std::string bound;
  auto* ip = new zStringEdit(&dlg, kFirst, &bound, kIp, FMT_PLACEHOLDERS);
  new zStringEdit(&dlg, kSecond, nullptr, kIp, FMT_PLACEHOLDERS);
  IpFieldAdapter adapter(*ip);
  ipv4Address addr;
  ip->on_focus_lost = [&] { addr.checkEdit(adapter, dlg.handle()); };
  ipCheckCount = 0;
  h.focus(item(kFirst));
  h.type(item(kFirst), "300.1.1.1");
  h.focus(item(kSecond));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Out of Range");
  ipCheckCount = 0;
}

// Limits are 1023 and 10 with divisor 1, and each text out of range is put back to the bound 50 at
// once. Five violations in a row give three notices: the first, the third and the fifth.
TEST_F(Fields, NumberNoticeOnFirstThirdAndFifthViolation) {
  std::uint32_t bound = 50;
  auto* n = new zUnsignedIntEdit(&dlg, kFirst, &bound, "####", 0);
  n->on_change = [&] {
    clampNumberEdit({0, 1}, 0, *n, {&bound, nullptr}, 1023, 10, 1, "Maximum value allowed is ",
                    "Minimum value allowed is ");
  };
  for (const char* typed : {"2000", "3000", "4000", "5000", "6000"}) {
    n->setText(typed);
    EXPECT_EQ(n->text(), "50") << typed;  // put back at once
  }
  EXPECT_EQ(noticeTexts(), std::vector<std::string>(3, "Maximum value allowed is 1023."));
  // A good value starts the count again; the other direction has its own.
  n->setText("60");
  n->setText("2000");
  n->setText("5");
  EXPECT_EQ(n->text(), "50");
  n->setText("4");
  EXPECT_EQ(noticeTexts().size(), 5u);
  EXPECT_EQ(noticeTexts()[4], "Minimum value allowed is 10.");
}

// With divisor 100 and minimum 0, "99.99" reads as 9999, which is above 1023, so the field goes
// back to the bound "050", shown as "0.50", and the notice gives the limit as 10.23.
TEST_F(Fields, NumberCheckOfAFixedPointText) {
  std::string bound = "050";
  auto* fp = new zStringEdit(&dlg, kFirst, &bound, picture::kFixedPoint, FMT_NO_LITERALS);
  fp->on_change = [&] {
    clampNumberEdit({0, 1}, 1, *fp, {nullptr, &bound}, 1023, 0, 100, "Maximum value allowed is ",
                    "Minimum value allowed is ");
  };
  EXPECT_EQ(fp->text(), "05.0");
  fp->setText("99.99");
  EXPECT_EQ(fp->text(), "0.50");
  EXPECT_EQ(noticeTexts(), std::vector<std::string>{"Maximum value allowed is 10.23."});
  struct Case {
    std::uint32_t value, divisor;
    const char* text;
  } cases[] = {{50, 100, "0.50"}, {1023, 100, "10.23"}, {7, 1, "7"}, {7, 0, "7"}, {5, 10, "0.5"}, {12345, 1000, "12.345"}};
  for (const auto& c : cases) EXPECT_EQ(fixedPointText(c.value, c.divisor), c.text);
}

// Typing exactly the line rate checks the line-rate box, and 1000 clears it again. The first
// overflow leaves the field at the line rate. After "1000", three more overflows give notices on
// the first and third only and leave the field at "1000"; "50" is below the 100 minimum and is put
// back as well.
TEST_F(Fields, RateNoticeAndLineRateButton) {
  std::uint32_t shown = 1000;
  auto* f = new zUnsignedIntEdit(&dlg, kFirst, &shown, "#########", FMT_NO_LITERALS);
  auto* button = new zCheckBox(&dlg, kLineRate);
  cellRate rate;
  rate.fromUnit(1000, RATE_CELLS, 2);
  rate.shown = 1000;
  cellRate lineRate;
  lineRate.cells = lineRateOf(2);
  lineRate.kind = 2;
  cellRate minimum;
  minimum.cells = 100;
  minimum.shown = 100;
  f->on_change = [&] {
    clampRateEdit(rate, *f, shown, button, lineRate, "Maximum Line Rate is ", &minimum, "Minimum Rate allowed is ");
  };
  f->setText("352768");  // the OC3c line rate
  EXPECT_TRUE(button->check());
  f->setText("999999999");
  EXPECT_EQ(f->text(), "352768");
  EXPECT_TRUE(button->check());
  f->setText("1000");
  EXPECT_FALSE(button->check());
  f->setText("999999999");
  f->setText("999999998");
  f->setText("999999997");
  EXPECT_EQ(f->text(), "1000");
  EXPECT_EQ(rate.cells, 1000u);
  f->setText("50");
  EXPECT_EQ(f->text(), "1000");
  EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"Maximum Line Rate is 352768 Cell/s.",
                                                     "Maximum Line Rate is 352768 Cell/s.",
                                                     "Maximum Line Rate is 352768 Cell/s.",
                                                     "Minimum Rate allowed is 100 Cell/s."}));
}

// While a check's "Notice" is open, a check of another field that finds its
// value within the limits must not start the count again: the count on
// return is the one before the box plus one.
TEST_F(Fields, ACheckRunFromInsideAnOpenNoticeResetsNothing) {
  // Two rate fields and two number fields share the process-wide counters; A is the field that
  // breaks the limits, and B only takes good values from inside each box.
  std::uint32_t shownA = 1000, shownB = 1000, numA = 50, numB = 50;
  auto* rateA = new zUnsignedIntEdit(&dlg, kFirst, &shownA, "#########", FMT_NO_LITERALS);
  auto* rateB = new zUnsignedIntEdit(&dlg, kSecond, &shownB, "#########", FMT_NO_LITERALS);
  auto* numberA = new zUnsignedIntEdit(&dlg, kThird, &numA, "####", 0);
  auto* numberB = new zUnsignedIntEdit(&dlg, kFourth, &numB, "####", 0);
  cellRate a, b, maximum, minimum;
  for (cellRate* r : {&a, &b}) {
    r->fromUnit(1000, RATE_CELLS, 2);
    r->shown = 1000;
  }
  maximum.cells = 352768;
  maximum.kind = 2;
  minimum.cells = minimum.shown = 100;
  auto rateCheck = [&](cellRate& r, zUnsignedIntEdit* f, std::uint32_t& shown) {
    f->on_change = [&r, f, &shown, &maximum, &minimum] {
      clampRateEdit(r, *f, shown, nullptr, maximum, "Maximum Line Rate is ", &minimum, "Minimum Rate allowed is ");
    };
  };
  rateCheck(a, rateA, shownA);
  rateCheck(b, rateB, shownB);
  auto numberCheck = [](zUnsignedIntEdit* f, std::uint32_t& bound) {
    f->on_change = [f, &bound] {
      clampNumberEdit({0, 1}, 0, *f, {&bound, nullptr}, 1023, 10, 1, "Maximum value allowed is ",
                      "Minimum value allowed is ");
    };
  };
  numberCheck(numberA, numA);
  numberCheck(numberB, numB);

  // Each box that opens runs good values through the other field of each kind.
  // (A new text each time, so that each change notifies.)
  std::vector<std::string> shownBoxes;
  int inner = 0;
  // The replaced box form records each text and feeds B a new good value each time, so every inner
  // check sees a change; previous is put back at the end so that later cases get the scripted
  // boxes again.
  win32::MessageBoxForm previous =
      win32::setMessageBoxForm([&](HWND, const std::string& text, const std::string&, UINT) {
        shownBoxes.push_back(text);
        ++inner;
        rateB->setText(std::to_string(2000 + inner));
        numberB->setText(std::to_string(60 + inner));
        return IDOK;
      });
  struct Case {
    const char* name;
    zUnsignedIntEdit* field;
    const char* typed;
    std::int32_t *high, *low;
    std::int32_t wantHigh, wantLow;
  };
  // Each case expects its own direction's count to be 3 after three violations, which shows the
  // inner good values reset nothing, and the other direction's count to be 0.
  const Case cases[] = {
      {"1 rate above", rateA, "999999999", &rateHighCount, &rateLowCount, 3, 0},
      {"2 rate below", rateA, "50", &rateLowCount, &rateHighCount, 3, 0},
      {"3 number above", numberA, "2000", &numberHighCount, &numberLowCount, 3, 0},
      {"4 number below", numberA, "5", &numberLowCount, &numberHighCount, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shownBoxes.clear();
    // Three identical violations show two boxes, on counts 1 and 3.
    for (int i = 0; i < 3; ++i) c.field->setText(c.typed);  // the first and the third show the box
    EXPECT_EQ(shownBoxes.size(), 2u);
    EXPECT_EQ(*c.high, c.wantHigh);
    EXPECT_EQ(*c.low, c.wantLow);
  }
  // Four cases with two boxes each make 8, and the last inner rate text, 2000 + 8, shows the inner
  // rate check updated b.
  EXPECT_EQ(inner, 8);
  EXPECT_EQ(b.cells, 2008u);  // the inner rate check did run
  // Outside a box good values do start the counts again.
  rateB->setText("3000");
  numberB->setText("70");
  EXPECT_EQ(rateHighCount + rateLowCount + numberHighCount + numberLowCount, 0);
  win32::setMessageBoxForm(previous);
}
}  // namespace
