// Text forms of ATM addresses, MAC addresses, ESI-and-selector pairs and IPv4
// addresses: the bytes the driver and model use, the hexadecimal texts the
// model and configuration file store, the display texts, and the edit-field
// forms. Operations without "To" answer the shared addrTextBuffer, which the
// next such call overwrites.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include "platform/win32/msgbox.h"

// The shared result text of the buffer-less forms; copy it before the next call.
extern char addrTextBuffer[128];
// Consecutive IPv4 field checks that showed the range message.
extern std::int32_t ipCheckCount;

// Sizes of the stored and byte forms.
constexpr std::size_t ATM_ADDR_BYTES = 20;
constexpr std::size_t ATM_ADDR_DIGITS = 40;
constexpr std::size_t MAC_BYTES = 6;
constexpr std::size_t ESI_SEL_BYTES = 7;

// '0'-'9' 0-9, letters their place in the alphabet plus 9 ('a'/'A' 10,
// 'g' 16), anything else -1.
int hexDigitValue(char c);
// n bytes from 2n digits; a digit past the text's end reads as 0.
void hexToBytes(const char* text, std::uint8_t* out, std::size_t n);
// 2n lowercase digits and the terminator into out (41 characters: n <= 20).
char* bytesToHex(const std::uint8_t* bytes, std::size_t n, char* out);

// ATM addresses. `text` is the 40-digit stored form; digits missing past its
// end read as '0'. Display forms copy digits as they stand (no case change).
void hexToAtmAddress(const char* text, std::uint8_t out[ATM_ADDR_BYTES]);
char* atmAddressToHex(const std::uint8_t bytes[ATM_ADDR_BYTES], char out[ATM_ADDR_DIGITS + 1]);
const char* atmPrefixHex(const char* text);            // digits 1-26, `AtmPrefix`
char* atmPrefixHexTo(const char* text, char* out);
const char* atmEsiSelHex(const char* text);            // digits 27-40, `AtmEsiSel`
char* atmEsiSelHexTo(const char* text, char* out);
const char* formatAtmEsiSel(const char* text);         // ee:ee:ee:ee:ee:ee-ss
char* formatAtmEsiSelTo(const char* text, char* out);
const char* formatAtmPrefix(const char* text);         // 13 pairs joined by ':'
char* formatAtmPrefixTo(const char* text, char* out);
const char* formatAtmAddress(const char* text);        // prefix-esi/sel
char* formatAtmAddressTo(const char* text, char* out);
// Collects up to 40 hexadecimal digits of any text into out (41 characters);
// answers the number of characters examined.
int keepHexDigits(const char* text, char* out);
// The 20 digit pairs joined by ':'.
std::ostream& writeAtmAddress(std::ostream& os, const char* text);

// MAC addresses (6 bytes, first byte first).
// Six hexadecimal numbers each followed by one separator of any kind, blanks
// skipped; each byte the low 8 bits of its number. Answers false when a
// number is too long for 32 bits (its byte is then 0).
bool parseMacAddress(const char* text, std::uint8_t out[MAC_BYTES]);
const char* formatMacAddress(const std::uint8_t mac[MAC_BYTES]);  // xx:xx:xx:xx:xx:xx
char* formatMacAddressTo(const std::uint8_t mac[MAC_BYTES], char* out);
// 12 lowercase digits; the stream is left decimal, blank fill, right adjusted.
std::ostream& writeMacAddress(std::ostream& os, const std::uint8_t mac[MAC_BYTES]);
// 12 digit characters, blanks skipped; digits missing at the stream's end read as 0.
std::istream& readMacAddress(std::istream& is, std::uint8_t out[MAC_BYTES]);
// Reverses every byte's bit order (canonical <-> non-canonical).
void reverseMacBits(std::uint8_t mac[MAC_BYTES]);
// byte3 + byte4 * 2^8 + byte5 * 2^16 + byte6 * 2^24, bytes counted from 1.
std::uint32_t hashMacAddress(const std::uint8_t mac[MAC_BYTES]);

// ESI and selector (6-byte ESI, then the selector byte).
void parseEsiSelector(const char* text, std::uint8_t out[ESI_SEL_BYTES]);  // xx:xx:xx:xx:xx:xx-ss
const char* esiSelectorText(const std::uint8_t es[ESI_SEL_BYTES]);        // xxxxxxxxxxxx/ss
char* esiSelectorTextTo(const std::uint8_t es[ESI_SEL_BYTES], char* out);
const char* formatEsiSelector(const std::uint8_t es[ESI_SEL_BYTES]);      // xx:xx:xx:xx:xx:xx-ss
char* formatEsiSelectorTo(const std::uint8_t es[ESI_SEL_BYTES], char* out);
std::ostream& writeEsiSelector(std::ostream& os, const std::uint8_t es[ESI_SEL_BYTES]);
std::istream& readEsiSelector(std::istream& is, std::uint8_t out[ESI_SEL_BYTES]);

// A connection's "vpi/vci" as the statistics grids show it: the VPI at least
// three characters wide, the VCI four, wider values whole.
std::string vpiVciText(std::int32_t vpi, std::uint16_t vci);

// The IP address edit field as the check sees it; the kit's field adapts to it.
// What the address check says of an octet above 255.
inline constexpr const char kIpRangeText[] = "IP Octets must be in the range 0..255";
inline constexpr const char kIpRangeCaption[] = "Out of Range";

class IpEditField {
 public:
  virtual ~IpEditField() = default;
  virtual std::string text() const = 0;
  virtual void setText(const std::string& text) = 0;
  virtual bool windowExists() const = 0;
  virtual void setFocus() = 0;
  virtual void repaint() = 0;  // invalidate and update at once
};

// An IPv4 address: octets leftmost first, the latest formatted (or parsed)
// text, and the error flag of the latest parse.
struct ipv4Address {
  std::uint8_t octets[4] = {0, 0, 0, 0};
  char text[16] = {};
  std::int32_t error = 0;

  // Forms: 0 "%d.%d.%d.%d", 1 "%03d...", 2 "%3d...", 3 form 2 with '_' for
  // blanks. Another form leaves text as it is. Answers text.
  const char* format(int form);
  const char* toText();
  char* toTextTo(char* out);
  // Keeps up to 15 digits and dots in text, then reads four numbers; a
  // missing number gives 0 from there on, one above 255 gives 0 and error 1.
  void parse(const char* src);
  void parseFrom(const std::string& src);
  // Keeps the first 16 characters and drops each group's leading zeros.
  static void stripLeadingZeros(std::string& s);
  const char* reformat(const std::string& src, int form);
  const char* reformatForEdit(const std::string& src) { return reformat(src, 3); }
  const char* reformatPadded(const std::string& src) { return reformat(src, 2); }
  // What an address field's text means, judged on every character: Empty
  // (no text, or a picture field's bare empty positions and dots, read as
  // 0.0.0.0), Exact (four decimal numbers 0-255 joined by three dots, each
  // of one to three digits, padded only by the fields' "_" for an empty
  // position) or Other, which has no address of its own: parse would read
  // it completed, cut or with characters dropped.
  enum class Shape { Empty, Exact, Other };
  static Shape shapeOf(const std::string& text);
  // The check an IP field runs when it is left: true when the field holds a
  // bad address and the user was just told ("Out of Range"). Only an exact
  // address is rewritten (to form 3, the same numbers); any other text is
  // left as typed, for OK to refuse.
  bool checkEdit(IpEditField& field, HWND mainWindow);
};

// The numbers joined by '.', in the stream's base.
std::ostream& writeIpv4Address(std::ostream& os, const std::uint8_t octets[4]);
// number, separator, number, separator, number, separator, number; each
// octet the low 8 bits. Sets failbit when a number is missing or too long.
std::istream& readIpv4Address(std::istream& is, std::uint8_t out[4]);
