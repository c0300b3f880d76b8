// Cell-rate conversions with the exact constants and rounding the rate fields
// rely on. Intermediates that could wrap in 32 bits are taken wider, so a rate
// out of range stays out of range for the limit checks.
#include "applet/base/cell_rate.h"

#include <algorithm>
#include <bit>
#include <locale>
#include <ostream>
#include <sstream>

#include "applet/base/applet_log.h"

namespace {
struct KindLine {
  std::int32_t kind;
  std::uint32_t cellsPerSecond;
};
constexpr KindLine kLineRates[] = {{1, 59200}, {5, 104269}, {6, 80000}};
constexpr std::uint32_t kDefaultLineRate = 352768;

// Line-overhead corrections of a shown Kb/s or Mb/s value, per kind.
struct UnitCorrection {
  std::uint64_t kbitPerMille;  // Kb/s: v * 1000 + v * this / 1000
  std::uint64_t mbitFactor;    // Mb/s: v * this
};
UnitCorrection correctionOf(std::int32_t kind) {
  if (kind == 1) return {560, 1001100};
  if (kind == 5 || kind == 6) return {440, 1000880};
  return {880, 1001600};
}

constexpr const char* kUnitLabels[] = {"Bits/s", "Cell/s", "Kb/s", "Mb/s"};
}  // namespace

std::uint32_t lineRateOf(std::int32_t kind) {
  for (const auto& row : kLineRates)
    if (row.kind == kind) return row.cellsPerSecond;
  return kDefaultLineRate;
}

std::uint32_t cellRate::cellsToBits25(std::uint32_t c) {
  return std::min<std::uint32_t>(c, 9942053u) * 432u;
}

std::uint32_t cellRate::bitsToCells25(std::uint64_t bits) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(bits / 432u, 0xFFFFFFFFu));
}

std::uint32_t cellRate::cellsToBits(std::uint32_t c) {
  const std::uint64_t product = std::uint64_t{std::min<std::uint32_t>(c, 9754459u)} * 5724u;
  return static_cast<std::uint32_t>(product / 13u);
}

std::uint32_t cellRate::bitsToCells(std::uint64_t bits) {
  // The clamp keeps x * 13 inside 32 bits after the halving loop; halving
  // trades low bits for range above 330382099.
  std::uint64_t x = std::min<std::uint64_t>(bits + 2, 1321524436u);
  std::uint32_t d = 2;
  while (x > 330382099u) {
    x /= 2;
    d *= 2;
  }
  return static_cast<std::uint32_t>((x * 13u) / (11448u / d));
}

std::uint32_t cellRate::toUnit(std::uint32_t c, std::int32_t u, std::int32_t k) {
  std::uint32_t value = c;
  if (u != RATE_CELLS) {
    const std::uint64_t bits = k == 1 ? cellsToBits25(c) : cellsToBits(c);
    if (u == RATE_KBITS)
      value = static_cast<std::uint32_t>((bits + 4) / 1000);
    else if (u == RATE_MBITS)
      value = static_cast<std::uint32_t>((bits + 499) / 1000000);
    else
      value = static_cast<std::uint32_t>(bits);
  }
  shown = value;
  unit = u;
  return shown;
}

std::uint32_t cellRate::fromUnit(std::uint32_t v, std::int32_t u, std::int32_t k) {
  if (u == RATE_CELLS) {
    cells = v;
    return cells;
  }
  const UnitCorrection corr = correctionOf(k);
  const std::uint64_t wide = v;
  std::uint64_t bits = wide;
  if (u == RATE_KBITS)
    bits = wide * 1000 + (wide * corr.kbitPerMille) / 1000;
  else if (u == RATE_MBITS)
    bits = wide * corr.mbitFactor;
  const std::uint32_t c = k == 1 ? bitsToCells25(bits) : bitsToCells(bits);
  // Only rates the 16-bit format can express are stored for converted units.
  cells = decodeAtmfRate(encodeAtmfRate(c));
  return cells;
}

std::uint16_t encodeAtmfRate(std::uint32_t r) {
  if (r == 0) return 0;
  const int e = std::bit_width(r) - 1;
  std::uint32_t m;
  if (e == 9)
    m = r & 0x1FF;
  else if (e < 9)
    m = (r << (9 - e)) & 0x1FF;
  else
    m = (r >> (e - 9)) & 0x1FF;
  return static_cast<std::uint16_t>(0x4000 | ((e & 0x1F) << 9) | m);
}

std::uint32_t decodeAtmfRate(std::uint16_t code) {
  if ((code & 0x4000) == 0) return 0;
  const int e = (code >> 9) & 0x1F;
  const std::uint32_t m = code & 0x1FF;
  if (e == 0) return 1;
  const std::uint64_t v = m | 0x200;
  if (e == 9) return static_cast<std::uint32_t>(v);
  if (e > 9) return static_cast<std::uint32_t>(std::min<std::uint64_t>(v << (e - 9), 0xFFFFFFFFu));
  return static_cast<std::uint32_t>(v >> (9 - e));
}

const char* cellRateUnitLabel(std::int32_t unit) {
  if (unit < 0 || unit >= static_cast<std::int32_t>(std::size(kUnitLabels))) return "";
  return kUnitLabels[unit];
}

std::ostream& writeCellRate(std::ostream& os, const cellRate& rate) {
  return os << rate.shown << ' ' << cellRateUnitLabel(rate.unit);
}

std::uint32_t cellRate::parse(const std::string& text, std::ostream& log) {
  unit = RATE_CELLS;
  std::istringstream in(text);
  in.imbue(std::locale());
  unsigned long value = 0;
  bool ok = static_cast<bool>(in >> value) && value <= 0xFFFFFFFFul;
  if (ok) {
    in >> std::ws;
    ok = in.eof();
  }
  // A leading minus is accepted by the stream's unsigned read; a rate is never negative.
  if (ok && text.find('-') != std::string::npos) ok = false;
  if (ok) {
    cells = static_cast<std::uint32_t>(value);
    shown = cells;
    return 0;
  }
  log << "stringToNum failed for '" << text << "'" << std::endl;
  cells = lineRateOf(kind);
  shown = cells;
  return cells;
}

std::uint32_t cellRate::parse(const std::string& text) { return parse(text, appletLog); }
