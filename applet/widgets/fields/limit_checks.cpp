// The rate and number limit checks and their "Notice" counters.
#include "applet/widgets/fields/limit_checks.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "platform/kit/controls.h"
#include "platform/kit/edit.h"
#include "platform/win32/msgbox.h"

std::int32_t rateHighCount = 0, rateLowCount = 0, rateCheckBusy = 0;
std::int32_t numberHighCount = 0, numberLowCount = 0, numberCheckBusy = 0;

namespace {
void notice(zEditBase& field, const std::string& text) {
  MessageBoxA(field.handle(), text.c_str(), "Notice", MB_OK | MB_ICONWARNING);
}

std::string rateText(const cellRate& r) {
  std::ostringstream os;
  writeCellRate(os, r);
  return os.str();
}

// Puts the rate back to prev, rewriting its own field under the guard.
void putBackRate(cellRate& rate, const cellRate& prev, zEditBase& field) {
  rate.cells = prev.cells;
  rate.toUnit(rate.cells, rate.unit, rate.kind);
  // The guard makes the change that setText raises return at once from clampRateEdit, instead of
  // checking the put-back value again.
  rate.guard = 1;
  field.setText(std::to_string(static_cast<std::int32_t>(prev.shown)));
  field.repaint();
  rate.guard = 0;
}

// Digits only; a number too long for 32 bits is held at the largest value
// so that it still counts as too high.
std::uint32_t digitsOf(const std::string& s) {
  // Non-digits are skipped, so "1.23" reads as 123, and the running value stops at 0xFFFFFFFF.
  std::uint64_t v = 0;
  for (char c : s)
    if (c >= '0' && c <= '9') v = std::min<std::uint64_t>(v * 10 + static_cast<std::uint64_t>(c - '0'), 0xFFFFFFFFull);
  return static_cast<std::uint32_t>(v);
}

// A decimal integer with leading blanks and a sign, as the C library reads
// it, held within what 32 bits can carry.
std::uint32_t integerOf(const std::string& s) {
  // A negative reading wraps in the cast, so -5 becomes 4294967291 and counts as above any smaller
  // maximum.
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (v > 0xFFFFFFFFll) v = 0xFFFFFFFFll;
  if (v < std::numeric_limits<std::int32_t>::min()) v = std::numeric_limits<std::int32_t>::min();
  return static_cast<std::uint32_t>(v);
}
}  // namespace

void clampRateEdit(cellRate& rate, zEditBase& field, const std::uint32_t& bound, zCheckBox* lineRateButton,
                   cellRate& maxRate, const char* maxMessage, cellRate* minRate, const char* minMessage) {
  // Set while putBackRate rewrites this same field.
  if (rate.guard) return;
  // The rate before this change, which is what gets put back if the new one is refused.
  cellRate prev = rate;
  field.store();
  rate.shown = bound;
  // The bound number, written by store, is turned into cells in the field's unit and kind.
  rate.fromUnit(rate.shown, rate.unit, rate.kind);

  if (maxRate.cells < rate.cells) {
    rateCheckBusy = 1;
    // The maximum is expressed in the unit shown before the change, both for the put-back and for
    // the notice. A previous rate already over the maximum is replaced by the maximum itself.
    maxRate.unit = prev.unit;
    maxRate.toUnit(maxRate.cells, maxRate.unit, maxRate.kind);
    if (prev.cells > maxRate.cells) {
      prev.cells = maxRate.cells;
      prev.shown = maxRate.shown;
      prev.unit = maxRate.unit;
      prev.kind = maxRate.kind;
    }
    putBackRate(rate, prev, field);
    // Even counts give a notice, which means the first, third and fifth violation in a row. A
    // violation the other way restarts the opposite counter.
    if (rateHighCount % 2 == 0) notice(field, maxMessage + rateText(maxRate) + ".");
    ++rateHighCount;
    rateCheckBusy = 0;
    rateLowCount = 0;
  } else if (minRate && rate.cells < minRate->cells) {
    rateCheckBusy = 1;
    minRate->unit = prev.unit;
    minRate->toUnit(minRate->cells, minRate->unit, minRate->kind);
    if (prev.cells < minRate->cells) {
      prev.cells = minRate->cells;
      prev.shown = minRate->shown;
      prev.unit = minRate->unit;
      prev.kind = minRate->kind;
    }
    putBackRate(rate, prev, field);
    if (rateLowCount % 2 == 0) notice(field, minMessage + rateText(*minRate) + ".");
    ++rateLowCount;
    rateCheckBusy = 0;
    rateHighCount = 0;
  } else if (rateCheckBusy == 0) {
    rateHighCount = 0;
    rateLowCount = 0;
  }
  if (lineRateButton) lineRateButton->setCheck(rate.cells == maxRate.cells);
}

std::string fixedPointText(std::uint32_t value, std::uint32_t divisor) {
  char buf[48];
  // A divisor of 0 or 1 prints the plain integer.
  if (divisor <= 1) {
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    return buf;
  }
  int digits = 0;
  for (std::uint32_t d = divisor; d; d /= 10) ++digits;
  char form[32];
  // The fraction width is the divisor's digit count less one. Divisor 100 gives "%d.%02d", so 1023
  // prints "10.23" and 1005 prints "10.05".
  std::snprintf(form, sizeof form, "%%d.%%0%dd", digits - 1);
  std::snprintf(buf, sizeof buf, form, static_cast<int>(value / divisor), static_cast<int>(value % divisor));
  return buf;
}

void clampNumberEdit(std::pair<std::int32_t, std::int32_t> kinds, std::int32_t kind, zEditBase& field,
                     ClampBound bound, std::uint32_t maximum, std::uint32_t minimum, std::uint32_t divisor,
                     const char* maxMessage, const char* minMessage) {
  // Set while this check rewrites the field, so the change that the rewrite raises returns here.
  if (numberCheckBusy) return;
  std::uint32_t prev, now;
  // The text-bound kind compares by digits alone, while other kinds read the text as a signed
  // integer.
  if (kind == kinds.second) {
    prev = bound.text ? digitsOf(*bound.text) : 0;
    now = digitsOf(field.text());
  } else {
    prev = bound.number ? *bound.number : 0;
    now = integerOf(field.text());
  }
  if (now > maximum) {
    numberCheckBusy = 1;
    // The last good value is held within the limit, so a bound value already above the maximum is
    // replaced by the maximum.
    prev = std::min(prev, maximum);
    field.setText(fixedPointText(prev, divisor));
    field.repaint();
    if (numberHighCount % 2 == 0) notice(field, maxMessage + fixedPointText(maximum, divisor) + ".");
    ++numberHighCount;
    numberCheckBusy = 0;
    numberLowCount = 0;
  } else if (now < minimum) {
    numberCheckBusy = 1;
    prev = std::max(prev, minimum);
    field.setText(fixedPointText(prev, divisor));
    field.repaint();
    if (numberLowCount % 2 == 0) notice(field, minMessage + fixedPointText(minimum, divisor) + ".");
    ++numberLowCount;
    numberCheckBusy = 0;
    numberHighCount = 0;
  } else {
    numberHighCount = 0;
    numberLowCount = 0;
  }
}
