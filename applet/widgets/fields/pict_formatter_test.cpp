// The picture formatter without widgets: typing, deletion, paste, load,
// validation and store for the pictures the dialogs use.
#include "applet/widgets/fields/pict_formatter.h"

#include <gtest/gtest.h>

#include "applet/widgets/fields/pictures.h"

namespace {
using picture::kIp;
using picture::kMac;
using picture::kPrefix;

// A field's text and caret as the edit control holds them.
struct Field {
  // The constructor formats an empty input, so text starts as the empty display, for example
  // "___.___.___.___".
  zPictFormatter f;
  std::string text;
  int s = 0, e = 0;
  Field(const char* picture, std::uint32_t style) : f(style, picture) { f.format(text, "", 0, s, e); }
  // Keys one by one; '\b' is backspace, '\x7f' delete.
  void keys(const std::string& k) {
    // Each key works on a copy and is committed only on FMT_DONE, so a refused key leaves text and
    // caret as they were. Delete goes as FMT_BACKSPACE with length 2, and backspace goes as '\b'
    // with length 1.
    for (char c : k) {
      std::string t = text;
      int a = s, b = e;
      char in = c == '\x7f' ? FMT_BACKSPACE : c;
      if (f.format(t, &in, c == '\x7f' ? 2 : 1, a, b) == FMT_DONE) {
        text = t;
        s = a;
        e = b;
      }
    }
  }
  void at(int caret) { s = e = caret; }
  // Loads as the string field does: empty the field, then type the whole string.
  void load(const std::string& stored) {
    text.clear();
    s = e = 0;
    f.format(text, "", 0, s, e);
    e = static_cast<int>(text.size());
    f.format(text, stored.c_str(), static_cast<int>(stored.size()), s, e);
    s = e = 0;
  }
  std::string stored(std::uint32_t style) {
    std::string t = text;
    EXPECT_TRUE(f.store(t, style));
    return t;
  }
};
}  // namespace

// Each count is inputs plus literals: kIp has 12 + 3, kMac 12 + 5, kEsi 14 + 6 and kPrefix 26 +
// 12. "''''" is one quoted quote, a repeat on a literal stays one position, and the last two cases
// hit the caps.
TEST(PictFormatter, ParsesPicturesIntoPositions) {
  struct Case {
    const char* picture;
    int positions;
    int literals;
  } cases[] = {
      {kIp, 15, 3},         {kMac, 17, 5},  {"99'.'99", 5, 1}, {"[a-", 1, 0}, {"''''", 1, 1},
      {picture::kEsi, 20, 6}, {kPrefix, 38, 12}, {picture::kAnyPrefix, 38, 12},
      {"'a''b'", 3, 3},     {"9(4)", 4, 0}, {"'x'(5)", 1, 1}, {"9(300)", 256, 0},
      {"'abcdefghijklmnopqrstuvwxyz'", 20, 20},
  };
  for (const auto& c : cases) {
    zPictFormatter f(0, c.picture);
    EXPECT_EQ(f.positionCount(), c.positions) << c.picture;
    EXPECT_EQ(static_cast<int>(f.literalPositions.size()), c.literals) << c.picture;
  }
}

TEST(PictFormatter, MalformedSetTakesOnlyItsPlaceholder) {
  // A malformed set still makes one input position showing '_', but it takes nothing that is
  // typed.
  for (const char* picture : {"[a-", "[z-a]", "['a", "[abc"}) {
    Field fld(picture, FMT_PLACEHOLDERS);
    EXPECT_EQ(fld.text, "_") << picture;
    fld.keys("a");
    EXPECT_EQ(fld.text, "_") << picture;
  }
  Field ok("[!0-9]", FMT_PLACEHOLDERS);
  ok.keys("5x");
  EXPECT_EQ(ok.text, "x");
}

TEST(PictFormatter, MasksAcceptAndFoldCase) {
  struct Case {
    const char* picture;
    std::uint32_t style;
    const char* keys;
    const char* shown;
  } cases[] = {
      {"9999", 0, "1a2b", "12"},        {"####", 0, "1 +-", "1 +-"}, {"AAAA", 0, "a1 B", "a B"},
      {"NNNN", 0, "a-1B", "a1B"},       {"!!!", 0, "ab1", "AB1"},    {"XXX", FMT_UPPER, "ab!", "AB!"},
      {"XX", FMT_LOWER | FMT_UPPER, "aB", "AB"}, {"XX", FMT_LOWER, "AB", "ab"},
  };
  for (const auto& c : cases) {
    Field fld(c.picture, c.style);
    fld.keys(c.keys);
    EXPECT_EQ(fld.text, c.shown) << c.picture << " " << c.keys;
  }
}

TEST(PictFormatter, IpFieldWithPlaceholders) {
  Field ip(kIp, FMT_PLACEHOLDERS);
  EXPECT_EQ(ip.text, "___.___.___.___");
  // After the 1, '.' jumps to the next group; the 2 lands at index 4, so the caret ends at 5.
  ip.keys("1.2");
  EXPECT_EQ(ip.text, "1__.2__.___.___");
  EXPECT_EQ(ip.s, 5);
  // A separator just after a separator changes nothing.
  ip.at(4);
  ip.keys(".");
  EXPECT_EQ(ip.text, "1__.2__.___.___");
  EXPECT_EQ(ip.s, 4);
  // A refused character changes nothing.
  ip.keys("x");
  EXPECT_EQ(ip.text, "1__.2__.___.___");
}

TEST(PictFormatter, LoadTypesTheStoredText) {
  Field ip(kIp, FMT_PLACEHOLDERS);
  ip.load("192.168.__1.__2");
  EXPECT_EQ(ip.text, "192.168.__1.__2");
  ip.load("192.168.1.2");
  EXPECT_EQ(ip.text, "192.168.1__.2__");
  EXPECT_EQ(ip.stored(FMT_PLACEHOLDERS), "192.168.1.2");
  // Typing stops at the first refused character.
  ip.load("10.x.3.4");
  EXPECT_EQ(ip.text, "10_.___.___.___");
}

TEST(PictFormatter, ValidationPerStyle) {
  struct Case {
    const char* picture;
    std::uint32_t style;
    const char* text;
    bool valid;
    int caret;  // checked when invalid
  } cases[] = {
      {kIp, 0x280000, "192.168.1__.2__", false, 9},
      {kIp, 0x200000, "192.168.1__.2__", true, 0},
      {kIp, 0x280000, "192.168.100.200", true, 0},
      {kIp, 0x200000, "___.___.___.___", false, 0},
      {kIp, 0x200100, "___.___.___.___", true, 0},
      {kIp, 0x280100, "1__.___.___.___", false, 1},
      {kIp, 0x200000, "1a_.___.___.___", false, 1},
      {kMac, 0, "", false, 0},
      {kMac, FMT_EMPTY_OK, "", true, 0},
      {kMac, 0, "00:60:8c", true, 0},
      {kMac, FMT_ALL_FILLED, "00:60:8c:::", false, 9},
      {"99'.'99", FMT_NO_LITERALS, "05.0", true, 0},
  };
  for (const auto& c : cases) {
    zPictFormatter f(c.style, c.picture);
    int s = 0, e = 32767;
    EXPECT_EQ(f.validate(c.text, s, e), c.valid) << c.text << " style " << std::hex << c.style;
    if (!c.valid) {
      EXPECT_EQ(s, c.caret) << c.text;
    }
  }
}

TEST(PictFormatter, PrefixStoresDigitsAndRefusesLeadingZero) {
  // 26 digits fill the 13 pairs. A stored value that starts with 0 is refused by the first set
  // [1-9A-Fa-f], so the load stops at once and the field stays empty.
  const std::string digits = "47007900000000000000000000";
  Field p(kPrefix, 0x2c0000);
  p.load(digits);
  EXPECT_EQ(p.text, "47:00:79:00:00:00:00:00:00:00:00:00:00");
  EXPECT_EQ(p.stored(0x2c0000), digits);
  p.load("07007900000000000000000000");
  EXPECT_EQ(p.text, "__:__:__:__:__:__:__:__:__:__:__:__:__");
}

TEST(PictFormatter, TypingIntoFullMacShiftsRightAndDropsLast) {
  Field mac(kMac, FMT_PLACEHOLDERS);
  mac.load("00:60:8c:01:02:03");
  mac.at(0);
  // Each digit moves one input position right, across the colons, and the final '3' falls off; the
  // caret ends after the typed 5.
  mac.keys("5");
  EXPECT_EQ(mac.text, "50:06:08:c0:10:20");
  EXPECT_EQ(mac.s, 1);
}

TEST(PictFormatter, BackspaceAfterSeparatorPullsDigitsLeft) {
  for (std::uint32_t style : {std::uint32_t{FMT_PLACEHOLDERS}, std::uint32_t{0}}) {
    Field mac(kMac, style);
    mac.load("00:60:8c:01:02:03");
    // The caret sits just after the first ':', so backspace removes the '0' at index 1 and pulls
    // every later digit left. The last slot shows '_' only when placeholders are on.
    mac.at(3);
    mac.keys("\b");
    EXPECT_EQ(mac.text, style ? "06:08:c0:10:20:3_" : "06:08:c0:10:20:3") << style;
    EXPECT_EQ(mac.s, 1);
  }
}

TEST(PictFormatter, DeleteAndSelectionDeletion) {
  Field mac(kMac, FMT_PLACEHOLDERS);
  mac.load("00:60:8c:01:02:03");
  mac.at(0);
  // Delete at 0 removes the first '0' and leaves the caret at 0.
  mac.keys("\x7f");
  EXPECT_EQ(mac.text, "06:08:c0:10:20:3_");
  EXPECT_EQ(mac.s, 0);
  // Backspace at the start does nothing.
  mac.keys("\b");
  EXPECT_EQ(mac.text, "06:08:c0:10:20:3_");
  // A selection over "6:0" holds two digits: both go, then the 9 is typed.
  std::string t = mac.text;
  // Text indices 1 to 4 cover "6:0".
  int s = 1, e = 4;
  ASSERT_EQ(mac.f.format(t, "9", 1, s, e), FMT_DONE);
  EXPECT_EQ(t, "09:8c:01:02:03:__");
  // Backspace over a selection only deletes.
  s = 0, e = 2;
  ASSERT_EQ(mac.f.format(t, "\b", 2, s, e), FMT_DONE);
  EXPECT_EQ(t, "8c:01:02:03:__:__");
}

TEST(PictFormatter, PasteIntoEmptyMac) {
  Field mac(kMac, FMT_PLACEHOLDERS);
  // The 12 digits fill the six pairs, and each ':' is supplied by the picture.
  ASSERT_EQ(mac.f.format(mac.text, "00608c010203", 12, mac.s, mac.e), FMT_DONE);
  EXPECT_EQ(mac.text, "00:60:8c:01:02:03");
  // A paste that runs into a refused character keeps what went in.
  Field again(kMac, FMT_PLACEHOLDERS);
  // FMT_REFUSED comes back, yet "0060" stays in: the refusal stops the paste but does not undo it.
  EXPECT_EQ(again.f.format(again.text, "0060zz", 6, again.s, again.e), FMT_REFUSED);
  EXPECT_EQ(again.text, "00:60:__:__:__:__");
}

TEST(PictFormatter, CompactFixedPointField) {
  Field fp("99'.'99", FMT_NO_LITERALS);
  // With FMT_NO_LITERALS empty inputs show nothing, so an empty field displays only ".".
  EXPECT_EQ(fp.text, ".");
  fp.keys("050");
  EXPECT_EQ(fp.text, "05.0");
  // The store keeps the three filled digits and drops the '.'.
  EXPECT_EQ(fp.stored(FMT_NO_LITERALS), "050");
  // The second backspace passes over the "." to the last digit before it.
  fp.keys("\b\b");
  EXPECT_EQ(fp.text, "0.");
}

TEST(PictFormatter, StoreKeepsOrDropsLiteralsAndFailsOnForeignText) {
  Field mac(kMac, 0);
  // Stored text without colons loads fine, since the picture supplies its literals.
  mac.load("00608c010203");
  EXPECT_EQ(mac.text, "00:60:8c:01:02:03");
  EXPECT_EQ(mac.stored(0), "00:60:8c:01:02:03");
  EXPECT_EQ(mac.stored(FMT_NO_LITERALS), "00608c010203");
  std::string foreign = "zz:60";
  // The store fails and the string is left exactly as it was.
  EXPECT_FALSE(mac.f.store(foreign, 0));
  EXPECT_EQ(foreign, "zz:60");
}
