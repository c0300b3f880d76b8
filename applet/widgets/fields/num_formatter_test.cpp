// The number formatter without widgets: typing, deletion, paste, load,
// validation and store for plain digit formats, and the intl settings.
#include "applet/widgets/fields/num_formatter.h"

#include <gtest/gtest.h>

namespace {
struct Field {
  zNumFormatter f;
  std::string text;
  int s = 0, e = 0;
  Field(const char* format, std::uint32_t style = 0) : f(style, format) { f.format(text, "", 0, s, e); }
  void keys(const std::string& k) {
    for (char c : k) {
      char in = c == '\x7f' ? FMT_BACKSPACE : c;
      EXPECT_EQ(f.format(text, &in, c == '\x7f' ? 2 : 1, s, e), FMT_DONE);
    }
  }
  void at(int caret) { s = e = caret; }
  void load(const std::string& v) {  // as the number fields load
    s = 0;
    e = static_cast<int>(text.size());
    f.format(text, v.c_str(), static_cast<int>(v.size()), s, e);
    s = e = f.firstInputPosition(text);
  }
  bool valid(int* caret = nullptr) {
    int a = 0, b = 32767;
    bool ok = f.validate(text, a, b);
    if (caret) *caret = a;
    return ok;
  }
  std::string stored() {
    std::string t = text;
    f.store(t, f.style);
    return t;
  }
};
}  // namespace

TEST(NumFormatter, TypingIntoADigitRun) {
  Field n("####");
  EXPECT_EQ(n.text, "0");
  n.keys("5000");
  EXPECT_EQ(n.text, "5000");
  n.keys("7");  // at the end: the excess digit falls off
  EXPECT_EQ(n.text, "5000");
  n.at(0);
  n.keys("7");
  EXPECT_EQ(n.text, "7500");
  EXPECT_EQ(n.s, 1);
  n.keys("x");  // a typed letter means nothing
  EXPECT_EQ(n.text, "7500");
}

TEST(NumFormatter, ZerosAndDeletion) {
  Field n("####");
  n.keys("0");
  EXPECT_EQ(n.text, "0");
  n.keys("3\b");
  EXPECT_EQ(n.text, "0");
  n.keys("120");
  n.at(0);
  n.keys("\x7f");  // leading zero left by the delete goes
  EXPECT_EQ(n.text, "20");
  n.at(1);
  n.keys("\b");
  EXPECT_EQ(n.text, "0");
  // A selection is deleted before a digit is typed over it.
  Field m("####");
  m.load("1234");
  m.s = 1;
  m.e = 3;
  m.keys("9");
  EXPECT_EQ(m.text, "194");
}

TEST(NumFormatter, LoadAndPaste) {
  Field n("####");
  n.load("12345");
  EXPECT_EQ(n.text, "1234");
  EXPECT_EQ(n.s, 0);
  Field p("####");
  p.load("12a3");
  EXPECT_EQ(p.text, "12a3");
  int caret = -1;
  EXPECT_FALSE(p.valid(&caret));
  EXPECT_EQ(caret, 2);
}

TEST(NumFormatter, ValidationPerStyle) {
  struct Case {
    const char* format;
    std::uint32_t style;
    const char* value;
    bool valid;
    int caret;
  } cases[] = {
      {"####", 0, "0", false, 0},       {"####", 0, "12", true, 0},
      {"###", FMT_ALL_FILLED, "100", true, 0}, {"###", FMT_ALL_FILLED, "99", false, 2},
      {"###", FMT_ALL_FILLED, "0", false, 0},  {"####", FMT_EMPTY_OK, "0", true, 0},
      {"##", FMT_EMPTY_OK | FMT_ALL_FILLED, "0", true, 0},
      {"##", FMT_EMPTY_OK | FMT_ALL_FILLED, "5", false, 1},
      {"#########", FMT_NO_LITERALS, "352768", true, 0},
  };
  for (const auto& c : cases) {
    Field n(c.format, c.style);
    n.load(c.value);
    int caret = -1;
    EXPECT_EQ(n.valid(&caret), c.valid) << c.format << " " << c.value;
    if (!c.valid) {
      EXPECT_EQ(caret, c.caret) << c.format << " " << c.value;
    }
  }
}

TEST(NumFormatter, StoreGivesThePlainNumber) {
  Field n("####");
  n.load("12");
  EXPECT_EQ(n.stored(), "12");
  Field z("####");
  EXPECT_EQ(z.stored(), "0");
  Field d("##.##");
  EXPECT_EQ(d.text, "0.0");
  EXPECT_EQ(d.stored(), "0.0");
  // The shown fraction's "0" stays behind the typed digit.
  d.keys("12.5");
  EXPECT_EQ(d.text, "12.50");
  EXPECT_EQ(d.stored(), "12.50");
}

TEST(NumFormatter, ThousandsSeparatorsAndFraction) {
  Field n("#,###.##");
  n.keys("1234");
  EXPECT_EQ(n.text, "1,234.0");
  n.keys(".56");
  EXPECT_EQ(n.text, "1,234.56");
  n.keys("7");  // the fraction is full: the last digit falls off
  EXPECT_EQ(n.text, "1,234.56");
  int caret = -1;
  EXPECT_TRUE(n.valid(&caret));
  EXPECT_EQ(n.stored(), "1234.56");
}

TEST(NumFormatter, FormatOptions) {
  Field plus("+###");
  plus.keys("12");
  EXPECT_EQ(plus.text, "+12");
  plus.keys("-");
  EXPECT_EQ(plus.text, "-12");
  EXPECT_EQ(plus.stored(), "-12");
  Field lead("L*####");
  EXPECT_EQ(lead.text, "****");
  lead.keys("12");
  EXPECT_EQ(lead.text, "**12");
  // A fill character 1-9 ends the construction: no positions at all.
  zNumFormatter bad(0, "L5##");
  EXPECT_TRUE(bad.positions.empty());
  Field classes("[1-5]#");
  classes.load("61");
  EXPECT_FALSE(classes.valid());
  classes.load("51");
  EXPECT_TRUE(classes.valid());
}

TEST(IntlSettings, DefaultsAndProfile) {
  setIntlProfile({{"sThousand", ""}, {"sDecimal", ","}, {"iNegCurr", "8"}});
  zIntlContext c;
  EXPECT_EQ(c.thousand, ',');
  EXPECT_EQ(c.decimal, ',');
  EXPECT_EQ(c.currency, "$");
  EXPECT_TRUE(c.negBlank);
  EXPECT_TRUE(c.negSymbolAfter);
  setIntlProfile({});
  zIntlContext d;
  EXPECT_EQ(d.decimal, '.');
  EXPECT_EQ(d.negativeForm, 0);
  // A formatter given its own settings uses them.
  auto own = std::make_unique<zIntlContext>();
  own->decimal = ',';
  own->thousand = '.';
  zNumFormatter f(0, "#,###.##", std::move(own));
  std::string t;
  int s = 0, e = 0;
  f.format(t, "1234", 4, s, e);
  EXPECT_EQ(t, "1.234,0");
}
