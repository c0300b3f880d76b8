// Text forms of addresses as value tables: stored, display and edit forms of
// ATM addresses, MAC addresses, ESI/selector and IPv4, the stream forms, and
// the IP field check with its one-warning rule.
#include "applet/base/addr_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {
const char* const kStored = "47000580ffde00000000000001" "0060a1b2c3d4" "01";  // prefix, ESI, selector

// Letters are not limited to a-f: hexDigitValue answers each letter's alphabet place plus 9, so
// 'g' gives 16 and 'Z' gives 35, and only other characters give -1.
TEST(HexDigits, ValuesBytesAndBack) {
  const std::pair<char, int> digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', 16}, {'Z', 35},
                                         {':', -1}, {' ', -1}, {'\0', -1}};
  for (auto [c, v] : digits) EXPECT_EQ(hexDigitValue(c), v) << c;

  // Only the first and last bytes are non-zero, so the 40-digit text shows where each byte lands
  // and that output is lowercase ("0a").
  std::uint8_t b[20] = {0x47};
  b[19] = 0x0A;
  char hex[41];
  EXPECT_STREQ(atmAddressToHex(b, hex), "4700" "0000000000000000000000000000000000" "0a");
  std::uint8_t back[20];
  hexToAtmAddress(hex, back);
  EXPECT_EQ(std::memcmp(back, b, 20), 0);

  // A short text reads as zeros past its end, never beyond it.
  std::uint8_t shortRead[20];
  // Filling with 0xEE first means any byte the read skipped would still show 0xEE; byte 19 reading
  // 0 shows all 20 bytes were written.
  std::memset(shortRead, 0xEE, sizeof shortRead);
  hexToAtmAddress("47a", shortRead);
  EXPECT_EQ(shortRead[0], 0x47);
  // The third digit 'a' pairs with a missing fourth digit read as '0', giving 0xA0.
  EXPECT_EQ(shortRead[1], 0xA0);
  EXPECT_EQ(shortRead[19], 0x00);
}

TEST(AtmAddressText, DisplayForms) {
  struct Case {
    const char* name;
    const char* (*form)(const char*);
    const char* want;
  };
  // Every form reads the same 40-digit kStored: digits 1-26 are the prefix, 27-38 the ESI and
  // 39-40 the selector.
  const Case cases[] = {
      {"prefix", atmPrefixHex, "47000580ffde00000000000001"},
      {"esi/sel", atmEsiSelHex, "0060a1b2c3d401"},
      {"esi:sel", formatAtmEsiSel, "00:60:a1:b2:c3:d4-01"},
      {"prefix pairs", formatAtmPrefix, "47:00:05:80:ff:de:00:00:00:00:00:00:01"},
      {"mpoa form", formatAtmAddress, "47000580ffde00000000000001-0060a1b2c3d4/01"},
  };
  // These forms answer the shared addrTextBuffer, so each result is compared before the next call
  // overwrites it.
  for (const Case& c : cases) EXPECT_STREQ(c.form(kStored), c.want) << c.name;
  char out[128];
  // Only digits 27-40 reach the ESI/selector form, so the leading '4' never appears in it.
  EXPECT_STREQ(formatAtmEsiSelTo("4000000000000000000000000000000000000000", out), "00:00:00:00:00:00-00");
  // 13 pairs of two digits plus 12 colons make 26 + 12 = 38 characters.
  EXPECT_EQ(std::string(formatAtmPrefixTo(kStored, out)).size(), 38u);
  // Case as stored.
  EXPECT_STREQ(formatAtmEsiSel("470000000000000000000000000060A1B2C3D401"), "00:60:A1:B2:C3:D4-01");

  std::ostringstream os;
  writeAtmAddress(os, kStored);
  // All 20 pairs are written, with 19 colons and no end of line.
  EXPECT_EQ(os.str(), "47:00:05:80:ff:de:00:00:00:00:00:00:01:00:60:a1:b2:c3:d4:01");

  char kept[41];
  // All 11 characters are examined, but only 0-9 and a-f are kept, so "zz", which hexDigitValue
  // would accept, is dropped along with ':', '-' and '/'.
  EXPECT_EQ(keepHexDigits("47:00-zz/ab", kept), 11);
  EXPECT_STREQ(kept, "4700ab");
  const std::string many = std::string(50, 'a');
  // Collection stops at 40 digits, so only 40 of the 50 characters are examined.
  EXPECT_EQ(keepHexDigits(many.c_str(), kept), 40);
  EXPECT_EQ(std::strlen(kept), 40u);
}

TEST(MacText, FormsAndHash) {
  const std::uint8_t mac[6] = {0x00, 0x60, 0x8C, 0x01, 0x02, 0x03};
  EXPECT_STREQ(formatMacAddress(mac), "00:60:8c:01:02:03");
  std::ostringstream os;
  os << std::hex;
  // The stream is switched to hex beforehand, and 255 still prints as "255", which shows
  // writeMacAddress leaves the stream decimal.
  writeMacAddress(os, mac) << 255;
  EXPECT_EQ(os.str(), "00608c010203255");  // back in decimal
  // Bytes 3 to 6 are used with byte 3 lowest: 0x8C + 0x01 * 256 + 0x02 * 65536 + 0x03 * 16777216 =
  // 0x0302018C.
  EXPECT_EQ(hashMacAddress(mac), 0x8Cu + 0x01u * 256 + 0x02u * 65536 + 0x03u * 16777216);

  // Short numbers, uppercase digits, blanks and mixed separators all parse the same, and 0x100 and
  // 0x160 keep only their low 8 bits (0x00 and 0x60).
  for (const char* text : {"0:60:8c:1:2:3", "00:60:8C:01:02:03", " 00-60 -8c.01:02:03", "100:160:8c:1:2:3"}) {
    std::uint8_t parsed[6] = {};
    EXPECT_TRUE(parseMacAddress(text, parsed)) << text;
    EXPECT_EQ(std::memcmp(parsed, mac, 6), 0) << text;
  }
  std::uint8_t parsed[6];
  // The 0xEE fill shows that the four missing numbers are written as 0, not left untouched.
  std::memset(parsed, 0xEE, 6);
  EXPECT_TRUE(parseMacAddress("1:2", parsed));  // missing numbers read as 0
  const std::uint8_t partial[6] = {1, 2, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(parsed, partial, 6), 0);
  // Seventeen hex digits do not fit in 32 bits, so the parse answers false and that number's byte
  // becomes 0.
  EXPECT_FALSE(parseMacAddress("123456789abcdef01:0:0:0:0:0", parsed));  // too long is an error
  EXPECT_EQ(parsed[0], 0);

  // The blank inside the digits is skipped, and reading stops after 12 digits, leaving " tail" in
  // the stream.
  std::istringstream in(" 00608C01 0203 tail");
  std::uint8_t read[6] = {};
  readMacAddress(in, read);
  EXPECT_EQ(std::memcmp(read, mac, 6), 0);

  // 0x01 reverses to 0x80 and 0x0F to 0xF0, while 0xA5, 0x00 and 0xFF read the same either way; a
  // second reversal restores the bytes.
  std::uint8_t bits[6] = {0x01, 0x0F, 0x80, 0xA5, 0x00, 0xFF};
  const std::uint8_t reversed[6] = {0x80, 0xF0, 0x01, 0xA5, 0x00, 0xFF};
  reverseMacBits(bits);
  EXPECT_EQ(std::memcmp(bits, reversed, 6), 0);
  reverseMacBits(bits);
  const std::uint8_t original[6] = {0x01, 0x0F, 0x80, 0xA5, 0x00, 0xFF};
  EXPECT_EQ(std::memcmp(bits, original, 6), 0);
}

TEST(EsiSelectorText, FormsAndStreams) {
  const std::uint8_t es[7] = {0x00, 0xA0, 0x3E, 0x00, 0x00, 0x01, 0x0B};
  EXPECT_STREQ(esiSelectorText(es), "00a03e000001/0b");
  EXPECT_STREQ(formatEsiSelector(es), "00:a0:3e:00:00:01-0b");
  std::uint8_t parsed[7] = {};
  // Uppercase digits and a blank before a separator are accepted.
  parseEsiSelector("00:A0:3E:00 :00:01-0b", parsed);
  EXPECT_EQ(std::memcmp(parsed, es, 7), 0);
  std::memset(parsed, 0xEE, 7);
  // The 0xEE fill shows that the bytes past the text's end are written as 0.
  parseEsiSelector("00:a0", parsed);  // the rest reads as zeros
  const std::uint8_t partial[7] = {0x00, 0xA0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(parsed, partial, 7), 0);

  std::ostringstream os;
  writeEsiSelector(os, es) << '\n';
  writeEsiSelector(os, es) << '\n';
  EXPECT_EQ(os.str(), "00a03e000001/0b\n00a03e000001/0b\n");
  // Two records separated by newlines are read back in order, and the stream stays good, so each
  // read stops at the end of its own record.
  std::istringstream in(os.str());
  std::uint8_t a[7] = {}, b[7] = {};
  readEsiSelector(in, a);
  readEsiSelector(in, b);
  EXPECT_TRUE(in.good());
  EXPECT_EQ(std::memcmp(a, es, 7), 0);
  EXPECT_EQ(std::memcmp(b, es, 7), 0);
}

// The connection texts of the classical-IP, LEC and LES grids.
TEST(VpiVciText, PaddedToThreeAndFourCharacters) {
  const struct {
    std::int32_t vpi;
    std::uint16_t vci;
    const char* text;
  } cases[] = {
      {0, 5, "  0/   5"},       {0, 40, "  0/  40"},       {255, 8888, "255/8888"},
      {255, 65535, "255/65535"}, {3, 65535, "  3/65535"},   // wider values are not cut
      {1000, 1024, "1000/1024"},
  };
  // The VPI is right-adjusted in three characters and the VCI in four; 1000 and 65535 are wider
  // and appear whole.
  for (const auto& c : cases) EXPECT_EQ(vpiVciText(c.vpi, c.vci), c.text) << c.vpi << "/" << c.vci;
}

TEST(Ipv4Text, ParseTable) {
  struct Case {
    const char* text;
    std::uint8_t octets[4];
    int error;
    const char* kept;
  };
  // "1..3.4" shows that an empty number counts as missing, so it and everything after it read as 0
  // even though 3 and 4 follow. The 20-digit case keeps only 15 characters in text, and its value
  // is above 255, so error is set.
  const Case cases[] = {
      {"192.168.1.300", {192, 168, 1, 0}, 1, "192.168.1.300"},
      {"10.1", {10, 1, 0, 0}, 0, "10.1"},
      {"010.001.002.003", {10, 1, 2, 3}, 0, "010.001.002.003"},
      {"192.168.__1.__2", {192, 168, 1, 2}, 0, "192.168.1.2"},
      {"1..3.4", {1, 0, 0, 0}, 0, "1..3.4"},
      {"", {0, 0, 0, 0}, 0, ""},
      {"99999999999999999999", {0, 0, 0, 0}, 1, "999999999999999"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new address, so no octets, text or error flag from an earlier case
    // can show through.
    ipv4Address a;
    a.parse(c.text);
    EXPECT_EQ(std::memcmp(a.octets, c.octets, 4), 0) << c.text;
    EXPECT_EQ(a.error, c.error) << c.text;
    EXPECT_STREQ(a.text, c.kept) << c.text;
  }
}

TEST(Ipv4Text, FormsAndReformat) {
  ipv4Address a;
  const std::uint8_t o[4] = {10, 1, 2, 3};
  std::memcpy(a.octets, o, 4);
  EXPECT_STREQ(a.format(0), "10.1.2.3");
  EXPECT_STREQ(a.format(1), "010.001.002.003");
  EXPECT_STREQ(a.format(2), " 10.  1.  2.  3");
  EXPECT_STREQ(a.format(3), "_10.__1.__2.__3");
  // Form 7 is unknown, so text still holds the form-3 result from the line before.
  EXPECT_STREQ(a.format(7), "_10.__1.__2.__3");  // unknown form: unchanged
  EXPECT_STREQ(a.toText(), "10.1.2.3");
  // toText answers the shared buffer itself, not the address's own text member.
  EXPECT_EQ(a.toText(), addrTextBuffer);

  // A group of zeros keeps one 0 ("000" becomes "0"), and the last case is cut to its first 16
  // characters ("1.2.3." plus ten digits).
  const std::pair<const char*, const char*> strips[] = {
      {"010.001.002.003", "10.1.2.3"},
      {"192.168.__1.__2", "192.168._1._2"},
      {"000.0.00.100", "0.0.0.100"},
      {"1.2.3.4567890123456789", "1.2.3.4567890123"},
  };
  for (auto [in, want] : strips) {
    std::string s = in;
    ipv4Address::stripLeadingZeros(s);
    EXPECT_EQ(s, want) << in;
  }
  ipv4Address b;
  // reformat parses and then formats, so "001" becomes "__1" in form 3 and "  1" in form 2.
  EXPECT_STREQ(b.reformatForEdit("192.168.001.002"), "192.168.__1.__2");
  EXPECT_STREQ(b.reformatPadded("192.168.001.002"), "192.168.  1.  2");

  std::ostringstream os;
  writeIpv4Address(os, o);
  EXPECT_EQ(os.str(), "10.1.2.3");
  std::uint8_t back[4] = {9, 9, 9, 9};
  std::istringstream in("10.1.2.3 192.168.1.300");
  readIpv4Address(in, back);
  EXPECT_EQ(std::memcmp(back, o, 4), 0);
  // Unlike parse, the stream read keeps the low 8 bits of 300, which is 44, instead of zeroing it.
  readIpv4Address(in, back);
  const std::uint8_t wrapped[4] = {192, 168, 1, 300 & 0xFF};
  EXPECT_EQ(std::memcmp(back, wrapped, 4), 0);
  // Eleven nines exceed 32 bits, so the read sets failbit.
  std::istringstream tooLong("1.2.3.99999999999");
  readIpv4Address(tooLong, back);
  EXPECT_TRUE(tooLong.fail());
}

// The fake field records its text and counts the focus and repaint calls, and it always reports
// that its window exists.
class FakeIpField : public IpEditField {
 public:
  explicit FakeIpField(std::string t) : text_(std::move(t)) {}
  std::string text() const override { return text_; }
  void setText(const std::string& t) override { text_ = t; }
  bool windowExists() const override { return true; }
  void setFocus() override { ++focus; }
  void repaint() override { ++repaints; }
  std::string text_;
  int focus = 0, repaints = 0;
};

// The check warns on an octet above 255 and never turns what was typed into
// another address: only an exact address is shown again, in form 3.
TEST(Ipv4Text, CheckEditWarnsOnceAndRewritesOnlyAnExactAddress) {
  // The scripted boxes record each message box shown, with its text, caption and flags.
  win32::ScriptedMessageBoxes boxes;
  // ipCheckCount is global and outlives a single check, so it is reset to keep earlier tests from
  // affecting the one-warning rule.
  ipCheckCount = 0;
  FakeIpField field("192.168.001.999");
  ipv4Address a;
  // 999 is above 255, so the check warns, answers true, leaves the typed text as it is and moves
  // focus back to the field once.
  EXPECT_TRUE(a.checkEdit(field, nullptr));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "IP Octets must be in the range 0..255");
  EXPECT_EQ(boxes.shown()[0].caption, "Out of Range");
  // Masking with 0xF0 keeps only the icon bits of the flags.
  EXPECT_EQ(boxes.shown()[0].flags & 0xF0, MB_ICONWARNING);
  EXPECT_EQ(field.text_, "192.168.001.999");
  EXPECT_EQ(field.focus, 1);

  ipv4Address again;
  // Checking the same bad text again, right after the warning, shows no second box, answers false
  // and clears the count. The field has been repainted twice over the two checks.
  EXPECT_FALSE(again.checkEdit(field, nullptr));
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(field.text_, "192.168.001.999");
  EXPECT_EQ(ipCheckCount, 0);
  EXPECT_EQ(field.repaints, 2);

  FakeIpField good("10.0.0.1");
  EXPECT_FALSE(again.checkEdit(good, nullptr));
  // Only an exact address is rewritten, here to form 3 with the same numbers.
  EXPECT_EQ(good.text_, "_10.__0.__0.__1");
  // A trailing character, a prefix length, three numbers, letters and bare dots are all Other, so
  // the check leaves each text exactly as typed.
  for (const char* kept : {"10.3.0.9x", "10.3.0.1/24", "1.2.3", "a.b.c.d", "..."}) {
    FakeIpField other(kept);
    EXPECT_FALSE(again.checkEdit(other, nullptr));
    EXPECT_EQ(other.text_, kept);
  }
}

TEST(Ipv4Text, ShapeIsExactOnlyForFourNumbersAndThreeDots) {
  using S = ipv4Address::Shape;
  const struct {
    const char* text;
    S shape;
  } cases[] = {
      {"", S::Empty},          {"___.___.___.___", S::Empty}, {"10.3.0.1", S::Exact},
      {"_10.__3.__0.__1", S::Exact}, {"1__.2__.3__.4__", S::Exact}, {"010.001.002.003", S::Exact},
      {"255.255.255.255", S::Exact}, {"...", S::Other},           {"10.3.0.256", S::Other},
      {"10.3.0.1/24", S::Other},     {"1a2.3.4.5", S::Other},       {"-1.2.3.4", S::Other},
      {"0x0a.3.0.1", S::Other},      {"1.2.3.4.5", S::Other},       {"1.2.3", S::Other},
      {" 1.2.3.4", S::Other},        {"1_2.3.4.5", S::Other},       {"0010.1.1.1", S::Other},
      {"1.2.3.4.", S::Other},        {"\xe9.1.1.1", S::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(ipv4Address::shapeOf(c.text), c.shape) << c.text;
}
}  // namespace
