// Cell rates as value tables: the 16-bit format, the conversions per kind and
// unit with their rounding, and the round trip a rate field makes.
#include "applet/base/cell_rate.h"

#include <gtest/gtest.h>

#include <sstream>

#include "applet/base/applet_log.h"

namespace {
TEST(AtmfRate, CodesAsTheFormatDefinesThem) {
  struct Case {
    std::uint32_t rate;
    std::uint16_t code;
    std::uint32_t decoded;
  };
  // 1 encodes with exponent 0 and decodes to 1. For 2047: exponent 10, mantissa (2047 >> 1) &
  // 0x1FF = 0x1FF, code 0x4000 | 0x1400 | 0x1FF = 0x55FF; decoding gives (0x1FF | 0x200) << 1 =
  // 2046, so the lowest bit is lost.
  const Case cases[] = {
      {0, 0x0000, 0},           {1, 0x4000, 1},
      {2, 0x4200, 2},           {3, 0x4300, 3},
      {1023, 0x53FF, 1023},     {1024, 0x5400, 1024},
      {2047, 0x55FF, 2046},     {352000, 0x64AF, 351744},
      {352768, 0x64B1, 352768}, {22747, 0x5CC6, 22720},
      {(1u << 24) - 1, 0x6FFF, 16760832},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encodeAtmfRate(c.rate), c.code) << c.rate;
    EXPECT_EQ(decodeAtmfRate(c.code), c.decoded) << c.rate;
  }
  // Bit 14 is clear, so the code reads as rate 0 whatever the other bits hold.
  EXPECT_EQ(decodeAtmfRate(0x3FFF), 0u);  // non-zero flag clear
}

TEST(AtmfRate, RoundTripNeverRaisesARate) {
  // Rates are stepped by 1 up to 4096 and then by about 1% each time, which reaches 2^24 in a few
  // thousand steps.
  for (std::uint32_t r = 0; r < (1u << 24); r = r < 4096 ? r + 1 : r + r / 97 + 1) {
    const std::uint32_t back = decodeAtmfRate(encodeAtmfRate(r));
    ASSERT_LE(back, r);
    // With ten binary digits kept, the dropped low bits are always less than r / 512.
    ASSERT_GE(back, r - r / 512) << r;  // ten leading binary digits are kept
  }
}

TEST(CellRate, LineRatePerKind) {
  // Kinds 0, 2, 3, 4 and 99 have no row of their own and fall back to 352768.
  const std::pair<int, std::uint32_t> cases[] = {{1, 59200}, {2, 352768}, {3, 352768}, {4, 352768},
                                                 {5, 104269}, {6, 80000}, {0, 352768}, {99, 352768}};
  for (auto [kind, rate] : cases) EXPECT_EQ(lineRateOf(kind), rate) << kind;
}

TEST(CellRate, FromUnitRoundsThroughTheRateFormatExceptCells) {
  struct Case {
    const char* name;
    std::uint32_t shown;
    std::int32_t unit, kind;
    std::uint32_t cells;
  };
  // For 10 Mb/s on kind 2: bits = 10 * 1001600 = 10016000, bitsToCells gives 10016002 * 13 / 5724
  // = 22747, and the rate format rounds that down to 22720. A value in cells/s skips the format,
  // so 2047 is not cut to 2046.
  const Case cases[] = {
      {"10 Mb/s OC3c", 10, RATE_MBITS, 2, 22720},
      {"2047 cells/s kept", 2047, RATE_CELLS, 2, 2047},
      {"0 Kb/s", 0, RATE_KBITS, 2, 0},
      {"155520 Kb/s OC3c", 155520, RATE_KBITS, 3, 353280},
      {"25 Mb/s kind 1", 25, RATE_MBITS, 1, 57920},
      {"45 Mb/s DS3", 45, RATE_MBITS, 5, 102272},
      {"1000000 bits/s", 1000000, RATE_BITS, 2, 2268},
  };
  for (const Case& c : cases) {
    cellRate r;
    EXPECT_EQ(r.fromUnit(c.shown, c.unit, c.kind), c.cells) << c.name;
    EXPECT_EQ(r.cells, c.cells) << c.name;
  }
}

TEST(CellRate, HugeShownValuesStayOutOfRange) {
  // 32-bit products would wrap into small, plausible rates.
  for (std::int32_t kind : {1, 2, 5}) {
    for (std::int32_t unit : {RATE_KBITS, RATE_MBITS}) {
      cellRate r;
      // The products are taken in 64 bits, so huge Kb/s or Mb/s values give rates above the line
      // rate instead of wrapping to small ones.
      EXPECT_GT(r.fromUnit(0xFFFFFFFFu, unit, kind), lineRateOf(kind)) << kind << " " << unit;
      EXPECT_GT(r.fromUnit(5000, RATE_MBITS, kind), lineRateOf(kind)) << kind;
    }
  }
}

TEST(CellRate, ToUnitShowsTheValueAgain) {
  struct Case {
    std::uint32_t cells;
    std::int32_t unit, kind;
    std::uint32_t shown;
  };
  // For kind 1, 59200 cells * 432 = 25574400 bits, and (25574400 + 4) / 1000 gives 25574 Kb/s. One
  // cell is 5724 / 13 = 440 bits on kind 2 and 432 on kind 1.
  const Case cases[] = {
      {22720, RATE_MBITS, 2, 10},     {59200, RATE_KBITS, 1, 25574}, {352768, RATE_CELLS, 2, 352768},
      {352768, RATE_KBITS, 2, 155326}, {1, RATE_BITS, 2, 440},        {1, RATE_BITS, 1, 432},
      {0xFFFFFFFFu, RATE_BITS, 2, 4294963332u},
  };
  for (const Case& c : cases) {
    cellRate r;
    // cells is preset to 7 to show that toUnit writes only shown and unit.
    r.cells = 7;
    EXPECT_EQ(r.toUnit(c.cells, c.unit, c.kind), c.shown) << c.cells;
    EXPECT_EQ(r.shown, c.shown);
    EXPECT_EQ(r.unit, c.unit);
    EXPECT_EQ(r.cells, 7u);  // toUnit leaves the stored rate alone
  }
}

TEST(CellRate, BitsToCellsMatchesTheExactFormulaInItsRange) {
  // 330382097 + 2 equals the halving threshold, so no low bits are traded in this range.
  for (std::uint64_t bits : {0ull, 1ull, 439ull, 440ull, 5724ull, 1000000ull, 330382097ull}) {
    EXPECT_EQ(cellRate::bitsToCells(bits), (bits + 2) * 13 / 5724) << bits;
  }
  EXPECT_EQ(cellRate::bitsToCells25(432 * 59200), 59200u);
  // cellsToBits clamps its input at 9754459, so any larger count gives the same number of bits.
  EXPECT_EQ(cellRate::cellsToBits(9754459), cellRate::cellsToBits(0xFFFFFFFFu));
}

TEST(CellRate, WritesShownValueAndLabel) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {RATE_BITS, "5 Bits/s"}, {RATE_CELLS, "5 Cell/s"}, {RATE_KBITS, "5 Kb/s"}, {RATE_MBITS, "5 Mb/s"},
      {9, "5 "}};
  for (auto [unit, text] : cases) {
    cellRate r;
    r.shown = 5;
    r.unit = unit;
    std::ostringstream os;
    writeCellRate(os, r);
    EXPECT_EQ(os.str(), text);
  }
}

TEST(CellRate, ParseFallsBackToTheLineRate) {
  std::ostringstream log;
  cellRate r;
  r.kind = 1;
  r.unit = RATE_MBITS;
  EXPECT_EQ(r.parse("12345", log), 0u);
  EXPECT_EQ(r.cells, 12345u);
  EXPECT_EQ(r.shown, 12345u);
  EXPECT_EQ(r.unit, RATE_CELLS);
  EXPECT_EQ(log.str(), "");
  // Each failure takes kind 1's line rate, 59200. "-5" is refused by the explicit minus check even
  // though the unsigned read accepts it.
  for (const char* bad : {"", "12x", "abc", "-5"}) {
    std::ostringstream badLog;
    EXPECT_EQ(r.parse(bad, badLog), 59200u) << bad;
    EXPECT_EQ(r.cells, 59200u);
    EXPECT_EQ(badLog.str(), std::string("stringToNum failed for '") + bad + "'\n");
  }
  std::stringbuf captured;
  appletLog.attach(&captured);
  // The one-argument parse logs to appletLog. "1e3" fails because the number read stops at 'e' and
  // text is left over.
  EXPECT_EQ(r.parse("1e3"), 59200u);
  appletLog.detach();
  EXPECT_EQ(captured.str(), "stringToNum failed for '1e3'\n");
}
}  // namespace
