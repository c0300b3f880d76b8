// Conversions between the byte, stored, display and edit forms of addresses.
// Divisions: hexadecimal digits; ATM addresses; MAC addresses; ESI and
// selector; IPv4. Every reader stops at its text's end, so a short or broken
// text gives zeros, never bytes from beyond it.
#include "applet/base/addr_text.h"

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

// Shared result buffer for every function below that returns a const char* without taking an
// output buffer; each such call overwrites it, so a returned pointer is good only until the next
// one.
char addrTextBuffer[128];
std::int32_t ipCheckCount = 0;

namespace {
constexpr char kLowerDigits[] = "0123456789abcdef";

// The first 40 characters of a stored ATM address, padded with '0' where
// the text is shorter.
struct StoredAddress {
  // Always 40 digits plus terminator: 0 to 25 are the 13-byte prefix, 26 to 37 the ESI and 38 to
  // 39 the selector. A null or short text is padded with '0', so "47" gives "47" and 38 zeros.
  char d[ATM_ADDR_DIGITS + 1];
  explicit StoredAddress(const char* text) {
    std::size_t i = 0;
    for (; text && i < ATM_ADDR_DIGITS && text[i]; ++i) d[i] = text[i];
    for (; i < ATM_ADDR_DIGITS; ++i) d[i] = '0';
    d[ATM_ADDR_DIGITS] = '\0';
  }
};

// Digit pairs [first, first + count) of s joined by ':'.
char* joinPairs(char* out, const char* s, int count) {
  // Returns the terminator's address so a caller can append after it. Writes 3 × count characters,
  // terminator included; 13 pairs take 38 characters plus the terminator.
  for (int i = 0; i < count; ++i) {
    if (i) *out++ = ':';
    *out++ = s[2 * i];
    *out++ = s[2 * i + 1];
  }
  *out = '\0';
  return out;
}

// Writes two lowercase digits per byte, plus n − 1 colons when asked, and returns the terminator's
// address like joinPairs.
char* hexPairs(char* out, const std::uint8_t* b, std::size_t n, bool colons) {
  for (std::size_t i = 0; i < n; ++i) {
    if (colons && i) *out++ = ':';
    *out++ = kLowerDigits[b[i] >> 4];
    *out++ = kLowerDigits[b[i] & 0xF];
  }
  *out = '\0';
  return out;
}

// hexDigitValue gives every letter up to 'z' a value, so the bound of 16 is what turns away 'g' to
// 'z'.
bool isHexDigit(char c) {
  const int v = hexDigitValue(c);
  return v >= 0 && v < 16;
}

// Skips blanks; answers the next character, or 0 at the text's end.
char skipBlanks(const char*& p) {
  while (*p == ' ') ++p;
  return *p;
}

// Reads one hexadecimal number; sets tooLong when it does not fit 32 bits.
std::uint32_t readHexNumber(const char*& p, bool& tooLong) {
  // The 64-bit accumulator is pinned at 2^32 once past 32 bits, so a long run of digits cannot
  // overflow it. That value casts to 0, and callers go by tooLong instead.
  std::uint64_t v = 0;
  while (*p && isHexDigit(*p)) {
    v = v * 16 + static_cast<unsigned>(hexDigitValue(*p));
    if (v > 0xFFFFFFFFu) {
      tooLong = true;
      v = 0x100000000u;  // saturate: never wraps back into range
    }
    ++p;
  }
  return static_cast<std::uint32_t>(v);
}

// One digit character of a stream, blanks skipped; 0 at its end.
int streamDigit(std::istream& is) {
  // At the stream's end failbit is cleared and 0 returned, so the remaining digits of a short
  // input read as 0. std::ws skips every kind of whitespace, not only blanks.
  char c = 0;
  if (!(is >> std::ws) || !is.get(c)) {
    is.clear(is.rdstate() & ~std::ios::failbit);
    return 0;
  }
  return hexDigitValue(c);
}

// Puts the stream back to decimal, right-aligned and space-filled, whatever the caller had set.
void restoreDecimal(std::ostream& os) {
  os << std::dec << std::right;
  os.fill(' ');
}
}  // namespace

// --- Hexadecimal digits -----------------------------------------------------

int hexDigitValue(char c) {
  // Letters give 10 to 35, not just 10 to 15; callers that want hexadecimal must check the value
  // is below 16.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

// Two characters per byte. Once the text ends, '0' is used and p stops at the terminator, so "a"
// with n = 2 gives bytes a0 and 00.
void hexToBytes(const char* text, std::uint8_t* out, std::size_t n) {
  const char* p = text ? text : "";
  for (std::size_t k = 0; k < n; ++k) {
    const char hi = *p ? *p++ : '0';
    const char lo = *p ? *p++ : '0';
    out[k] = static_cast<std::uint8_t>(hexDigitValue(hi) * 16 + hexDigitValue(lo));
  }
}

char* bytesToHex(const std::uint8_t* bytes, std::size_t n, char* out) {
  // The clamp means out never needs more than 2 × ATM_ADDR_BYTES + 1 characters.
  if (n > ATM_ADDR_BYTES) n = ATM_ADDR_BYTES;
  hexPairs(out, bytes, n, false);
  return out;
}

// --- ATM addresses ----------------------------------------------------------

void hexToAtmAddress(const char* text, std::uint8_t out[ATM_ADDR_BYTES]) {
  // Normalising to 40 digits first means a short text fills the trailing bytes with zeros.
  hexToBytes(StoredAddress(text).d, out, ATM_ADDR_BYTES);
}

char* atmAddressToHex(const std::uint8_t bytes[ATM_ADDR_BYTES], char out[ATM_ADDR_DIGITS + 1]) {
  return bytesToHex(bytes, ATM_ADDR_BYTES, out);
}

char* atmPrefixHexTo(const char* text, char* out) {
  const StoredAddress a(text);
  // The 26 digits of the 13-byte prefix.
  std::memcpy(out, a.d, 26);
  out[26] = '\0';
  return out;
}
const char* atmPrefixHex(const char* text) { return atmPrefixHexTo(text, addrTextBuffer); }

char* atmEsiSelHexTo(const char* text, char* out) {
  const StoredAddress a(text);
  // The 12 ESI digits and the 2 selector digits, 14 in all.
  std::memcpy(out, a.d + 26, 14);
  out[14] = '\0';
  return out;
}
const char* atmEsiSelHex(const char* text) { return atmEsiSelHexTo(text, addrTextBuffer); }

char* formatAtmEsiSelTo(const char* text, char* out) {
  const StoredAddress a(text);
  // Six colon-joined ESI pairs, '-', then the selector pair, e.g. "00:11:22:33:44:55-66": 20
  // characters plus the terminator.
  char* p = joinPairs(out, a.d + 26, 6);
  *p++ = '-';
  joinPairs(p, a.d + 38, 1);
  return out;
}
const char* formatAtmEsiSel(const char* text) { return formatAtmEsiSelTo(text, addrTextBuffer); }

char* formatAtmPrefixTo(const char* text, char* out) {
  joinPairs(out, StoredAddress(text).d, 13);
  return out;
}
const char* formatAtmPrefix(const char* text) { return formatAtmPrefixTo(text, addrTextBuffer); }

char* formatAtmAddressTo(const char* text, char* out) {
  const StoredAddress a(text);
  // Prefix, '-', ESI, '/', selector: 42 characters plus the terminator.
  std::memcpy(out, a.d, 26);
  out[26] = '-';
  std::memcpy(out + 27, a.d + 26, 12);
  out[39] = '/';
  std::memcpy(out + 40, a.d + 38, 2);
  out[42] = '\0';
  return out;
}
const char* formatAtmAddress(const char* text) { return formatAtmAddressTo(text, addrTextBuffer); }

int keepHexDigits(const char* text, char* out) {
  // Returns how many characters were examined, not kept. Scanning stops once 40 digits are kept,
  // so the characters after that are not counted. out needs ATM_ADDR_DIGITS + 1 characters.
  int examined = 0;
  std::size_t kept = 0;
  for (const char* p = text ? text : ""; *p && kept < ATM_ADDR_DIGITS; ++p) {
    ++examined;
    if (isHexDigit(*p)) out[kept++] = *p;
  }
  out[kept] = '\0';
  return examined;
}

std::ostream& writeAtmAddress(std::ostream& os, const char* text) {
  // 20 pairs take 40 digits, 19 colons and the terminator, exactly 3 × ATM_ADDR_BYTES.
  char joined[3 * ATM_ADDR_BYTES];
  joinPairs(joined, StoredAddress(text).d, ATM_ADDR_BYTES);
  return os << joined;
}

// --- MAC addresses ----------------------------------------------------------

bool parseMacAddress(const char* text, std::uint8_t out[MAC_BYTES]) {
  // Each field is a hexadecimal number of any length, of which the low byte is kept, so "1ff"
  // gives ff. A field over 32 bits gives 0 and makes the result false, and missing fields read as
  // 0.
  const char* p = text ? text : "";
  bool allFit = true;
  for (std::size_t i = 0; i < MAC_BYTES; ++i) {
    skipBlanks(p);
    bool tooLong = false;
    const std::uint32_t v = readHexNumber(p, tooLong);
    out[i] = tooLong ? 0 : static_cast<std::uint8_t>(v & 0xFF);
    allFit = allFit && !tooLong;
    // Any one non-blank character counts as the separator, not only ':'. At the text's end nothing
    // is consumed, so p never passes the terminator.
    if (skipBlanks(p)) ++p;  // the one separator
  }
  return allFit;
}

char* formatMacAddressTo(const std::uint8_t mac[MAC_BYTES], char* out) {
  hexPairs(out, mac, MAC_BYTES, true);
  return out;
}
const char* formatMacAddress(const std::uint8_t mac[MAC_BYTES]) {
  return formatMacAddressTo(mac, addrTextBuffer);
}

// Twelve digits with no colons, the form readMacAddress reads back.
std::ostream& writeMacAddress(std::ostream& os, const std::uint8_t mac[MAC_BYTES]) {
  char digits[2 * MAC_BYTES + 1];
  hexPairs(digits, mac, MAC_BYTES, false);
  os << digits;
  restoreDecimal(os);
  return os;
}

// Two digit characters per byte, whitespace allowed between them; no separators are expected.
std::istream& readMacAddress(std::istream& is, std::uint8_t out[MAC_BYTES]) {
  for (std::size_t i = 0; i < MAC_BYTES; ++i) {
    const int hi = streamDigit(is);
    const int lo = streamDigit(is);
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return is;
}

// Reverses the bit order within each byte and leaves the bytes in place: 0x01 becomes 0x80, and
// 0x0c becomes 0x30.
void reverseMacBits(std::uint8_t mac[MAC_BYTES]) {
  for (std::size_t i = 0; i < MAC_BYTES; ++i) {
    std::uint8_t b = mac[i], r = 0;
    for (int bit = 0; bit < 8; ++bit) r = static_cast<std::uint8_t>(r | (((b >> bit) & 1) << (7 - bit)));
    mac[i] = r;
  }
}

// Bytes 2 to 5, little-endian; bytes 0 and 1 are ignored. Bytes 11 22 33 44 give 0x44332211.
std::uint32_t hashMacAddress(const std::uint8_t mac[MAC_BYTES]) {
  return std::uint32_t{mac[2]} | std::uint32_t{mac[3]} << 8 | std::uint32_t{mac[4]} << 16 |
         std::uint32_t{mac[5]} << 24;
}

// --- ESI and selector -------------------------------------------------------

void parseEsiSelector(const char* text, std::uint8_t out[ESI_SEL_BYTES]) {
  const char* p = text ? text : "";
  // At the text's end this returns 0 without advancing, so missing digits read as 0.
  auto digit = [&p]() -> int {
    if (!skipBlanks(p)) return 0;
    return hexDigitValue(*p++);
  };
  for (std::size_t i = 0; i < ESI_SEL_BYTES; ++i) {
    const int hi = digit();
    const int lo = digit();
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    // One character is taken as a separator after every pair except the last, so the '-' before
    // the selector is consumed as well as the colons.
    if (i + 1 < ESI_SEL_BYTES && skipBlanks(p)) ++p;  // the separator
  }
}

// 12 digits, '/' and 2 digits make 15 characters plus the terminator, which is why
// writeEsiSelector's buffer is 16.
char* esiSelectorTextTo(const std::uint8_t es[ESI_SEL_BYTES], char* out) {
  char* p = hexPairs(out, es, 6, false);
  *p++ = '/';
  hexPairs(p, es + 6, 1, false);
  return out;
}
const char* esiSelectorText(const std::uint8_t es[ESI_SEL_BYTES]) {
  return esiSelectorTextTo(es, addrTextBuffer);
}

char* formatEsiSelectorTo(const std::uint8_t es[ESI_SEL_BYTES], char* out) {
  char* p = hexPairs(out, es, 6, true);
  *p++ = '-';
  hexPairs(p, es + 6, 1, false);
  return out;
}
const char* formatEsiSelector(const std::uint8_t es[ESI_SEL_BYTES]) {
  return formatEsiSelectorTo(es, addrTextBuffer);
}

std::ostream& writeEsiSelector(std::ostream& os, const std::uint8_t es[ESI_SEL_BYTES]) {
  char text[16];
  os << esiSelectorTextTo(es, text);
  restoreDecimal(os);
  return os;
}

// Reads the slash form that writeEsiSelector writes. Whatever character stands between the ESI and
// the selector is discarded.
std::istream& readEsiSelector(std::istream& is, std::uint8_t out[ESI_SEL_BYTES]) {
  for (std::size_t i = 0; i < 6; ++i) {
    const int hi = streamDigit(is);
    const int lo = streamDigit(is);
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  streamDigit(is);  // the separator
  const int hi = streamDigit(is);
  const int lo = streamDigit(is);
  out[6] = static_cast<std::uint8_t>(hi * 16 + lo);
  return is;
}

// --- IPv4 -------------------------------------------------------------------

const char* ipv4Address::format(int form) {
  // Form 0 is plain, 1 is zero-padded to three digits and 2 blank-padded. Form 3 turns the padding
  // blanks into '_' for the edit field, so 1 becomes "__1". Any other form returns text as it
  // stands.
  static constexpr const char* kForms[] = {"%d.%d.%d.%d", "%03d.%03d.%03d.%03d", "%3d.%3d.%3d.%3d",
                                           "%3d.%3d.%3d.%3d"};
  if (form < 0 || form > 3) return text;
  std::snprintf(text, sizeof text, kForms[form], octets[0], octets[1], octets[2], octets[3]);
  if (form == 3)
    for (char& c : text)
      if (c == ' ') c = '_';
  return text;
}

// Copies the whole text array, so out must hold sizeof text characters.
char* ipv4Address::toTextTo(char* out) {
  format(0);
  std::memcpy(out, text, sizeof text);
  return out;
}
const char* ipv4Address::toText() { return toTextTo(addrTextBuffer); }

// Only digits and dots are kept, so the '_' of form 3 drops out. Once an octet has no leading
// digit, it and all later octets are 0. An octet over 255 gives 0 and sets error: "10.300.1" gives
// 10, 0, 1, 0 with error 1.
void ipv4Address::parse(const char* src) {
  std::size_t n = 0;
  for (const char* p = src ? src : ""; *p && n < sizeof text - 1; ++p)
    if ((*p >= '0' && *p <= '9') || *p == '.') text[n++] = *p;
  text[n] = '\0';
  error = 0;
  const char* p = text;
  bool missing = false;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !missing) {
      if (*p)
        ++p;  // the separator
      else
        missing = true;
    }
    if (missing || !(*p >= '0' && *p <= '9')) {
      missing = true;
      octets[i] = 0;
      continue;
    }
    std::uint32_t v = 0;
    // v stops growing at the first value above 255, so a long run of digits cannot overflow.
    for (; *p >= '0' && *p <= '9'; ++p) v = v > 255 ? v : v * 10 + (*p - '0');  // saturates above 255
    if (v > 255) {
      octets[i] = 0;
      error = 1;
    } else {
      octets[i] = static_cast<std::uint8_t>(v);
    }
  }
}
void ipv4Address::parseFrom(const std::string& src) { parse(src.c_str()); }

void ipv4Address::stripLeadingZeros(std::string& s) {
  if (s.size() > 16) s.resize(16);
  std::string kept;
  bool begun = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (!begun) {
      const bool nextIsDigit = i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9';
      if (c == '0' && nextIsDigit) continue;
      kept += c;
      begun = c != '.';
      continue;
    }
    if (c == '.') {
      kept += c;
      begun = false;
    } else if (c >= '0' && c <= '9') {
      kept += c;
    }
  }
  s = kept;
}

const char* ipv4Address::reformat(const std::string& src, int form) {
  std::string s = src;
  stripLeadingZeros(s);
  parseFrom(s);
  return format(form);
}

ipv4Address::Shape ipv4Address::shapeOf(const std::string& text) {
  if (text.empty() || text == "___.___.___.___") return Shape::Empty;
  int groups = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('.', at), text.size());
    const std::string g = text.substr(at, end - at);
    const std::size_t first = g.find_first_not_of('_');
    const std::size_t last = g.find_last_not_of('_');
    if (g.empty() || g.size() > 3 || first == std::string::npos) return Shape::Other;
    const std::string digits = g.substr(first, last - first + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos || std::stoi(digits) > 255) return Shape::Other;
    ++groups;
    if (end == text.size()) break;
    at = end + 1;
  }
  return groups == 4 ? Shape::Exact : Shape::Other;
}

bool ipv4Address::checkEdit(IpEditField& field, HWND mainWindow) {
  std::string s = field.text();
  stripLeadingZeros(s);
  parseFrom(s);
  bool told = false;
  // The warning alternates: after one warning, a second error in a row takes the else branch,
  // resets the count and stays silent, and the third warns again. Returns true only when the box
  // was shown.
  if (error && ipCheckCount < 1) {
    MessageBoxA(mainWindow, kIpRangeText, kIpRangeCaption, MB_OK | MB_ICONWARNING);
    ++ipCheckCount;
    if (field.windowExists()) field.setFocus();
    told = true;
  } else {
    ipCheckCount = 0;
    // Any other text would be rewritten into an address the user never typed.
    if (!error && shapeOf(field.text()) == Shape::Exact) field.setText(format(3));
  }
  field.repaint();
  return told;
}

std::ostream& writeIpv4Address(std::ostream& os, const std::uint8_t octets[4]) {
  // unsigned{} makes each octet print as a number rather than as a character.
  return os << unsigned{octets[0]} << '.' << unsigned{octets[1]} << '.' << unsigned{octets[2]} << '.'
            << unsigned{octets[3]};
}

// Each octet starts at 0, and any one character is taken as the separator. A number over 32 bits
// sets failbit and leaves the later octets untouched. Otherwise the low byte is kept, so "300"
// gives 44.
std::istream& readIpv4Address(std::istream& is, std::uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) {
    out[i] = 0;
    if (i > 0) {
      char sep;
      if (!is.get(sep)) {
        is.clear(is.rdstate() & ~std::ios::failbit);
        continue;  // missing numbers read as 0
      }
    }
    is >> std::ws;
    std::uint64_t v = 0;
    bool any = false, tooLong = false;
    while (is.peek() >= '0' && is.peek() <= '9') {
      v = v * 10 + static_cast<unsigned>(is.get() - '0');
      if (v > 0xFFFFFFFFu) {
        tooLong = true;
        v = 0x100000000u;
      }
      any = true;
    }
    // Clears the failbit caused by reaching the end, so a number that ends the stream still
    // counts.
    if (is.eof()) is.clear(is.rdstate() & ~std::ios::failbit);
    if (tooLong) {
      is.setstate(std::ios::failbit);
      return is;
    }
    if (any) out[i] = static_cast<std::uint8_t>(v & 0xFF);
  }
  return is;
}

// VPI right-aligned in 3 columns and VCI in 4: vpi 0 and vci 32 give "  0/  32".
std::string vpiVciText(std::int32_t vpi, std::uint16_t vci) {
  char text[32];
  std::snprintf(text, sizeof text, "%3d/%4u", static_cast<int>(vpi), static_cast<unsigned>(vci));
  return text;
}
