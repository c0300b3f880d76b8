// Cell rates: the value a rate field works on, its units, the conversions
// between cells per second and the display units, and the 16-bit rate format
// every converted rate is rounded through. Rates are stored and sent as
// 32-bit cells per second; people enter them in a unit of their choice.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

// Display units of a rate (the rate-units bytes of the model hold these).
enum : std::int32_t { RATE_BITS = 0, RATE_CELLS = 1, RATE_KBITS = 2, RATE_MBITS = 3 };

// Line rate in cells per second of a physical-layer kind (1 "25 Mb/s",
// 5 "DS3", 6 "E3"; every other kind runs at the OC3c rate).
std::uint32_t lineRateOf(std::int32_t kind);

struct cellRate {
  std::uint32_t cells = 0;  // the value stored and sent
  std::uint32_t shown = 0;  // as the field shows it, in `unit`
  std::int32_t unit = RATE_CELLS;
  std::int32_t kind = 2;
  std::int32_t guard = 0;  // set while the limit check rewrites the rate's own field

  // Expresses cells in the unit (cells itself is left alone); answers shown.
  std::uint32_t toUnit(std::uint32_t c, std::int32_t u, std::int32_t k);
  // Sets cells from a shown value; anything but cells/s is rounded down to a
  // rate the 16-bit format can carry. Answers cells.
  std::uint32_t fromUnit(std::uint32_t v, std::int32_t u, std::int32_t k);

  // Line bits per second and back: kind 1 (the 25 Mb/s kind), every other kind.
  static std::uint32_t cellsToBits25(std::uint32_t c);
  static std::uint32_t bitsToCells25(std::uint64_t bits);
  static std::uint32_t cellsToBits(std::uint32_t c);
  static std::uint32_t bitsToCells(std::uint64_t bits);

  // Reads a cells/s number in the current locale's notation into cells (unit
  // becomes cells/s). On failure writes "stringToNum failed for '<text>'" to
  // log and takes the line rate of kind. Answers 0, or the line rate on failure.
  std::uint32_t parse(const std::string& text, std::ostream& log);
  std::uint32_t parse(const std::string& text);  // logs to appletLog
};

// The ATM Forum 16-bit rate format: bit 14 non-zero, bits 13-9 exponent,
// bits 8-0 mantissa. encode rounds down; defined for rates below 2^24.
std::uint16_t encodeAtmfRate(std::uint32_t rate);
std::uint32_t decodeAtmfRate(std::uint16_t code);

// Unit labels as writeCellRate writes them; an unknown unit has none ("").
const char* cellRateUnitLabel(std::int32_t unit);
// The shown value, one blank and the unit label; no end of line.
std::ostream& writeCellRate(std::ostream& os, const cellRate& rate);
