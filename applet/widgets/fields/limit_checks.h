// The limit checks of rate and bounded number fields: a value out of its
// limits is put back at once to the last good value (held within the
// limits), and a "Notice" tells the user on the first, third, fifth ... of
// consecutive violations in one direction. Counters are process-wide.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "applet/base/cell_rate.h"

class zEditBase;
class zCheckBox;

// The process-wide counters and busy flags, 0 at load.
extern std::int32_t rateHighCount, rateLowCount, rateCheckBusy;
extern std::int32_t numberHighCount, numberLowCount, numberCheckBusy;

// Called whenever a rate field changes. The field's store puts its number into
// `bound`. maxRate is expressed in the field's unit when it is hit; minRate
// may be null. lineRateButton (may be null) shows whether the rate is the maximum.
void clampRateEdit(cellRate& rate, zEditBase& field, const std::uint32_t& bound, zCheckBox* lineRateButton,
                   cellRate& maxRate, const char* maxMessage, cellRate* minRate, const char* minMessage);

// The variable a bounded number field is bound to: a number, or (when the
// kind says so) a text whose digits form the number.
struct ClampBound {
  const std::uint32_t* number = nullptr;
  const std::string* text = nullptr;
};

// Called when a bounded number field changes. When kind equals kinds.second
// the bound value is bound.text, otherwise bound.number. A divisor above 1
// shows values as fixed-point numbers (divisor 100: 1023 is "10.23").
void clampNumberEdit(std::pair<std::int32_t, std::int32_t> kinds, std::int32_t kind, zEditBase& field,
                     ClampBound bound, std::uint32_t maximum, std::uint32_t minimum, std::uint32_t divisor,
                     const char* maxMessage, const char* minMessage);

// The value as clampNumberEdit writes it for the divisor.
std::string fixedPointText(std::uint32_t value, std::uint32_t divisor);
