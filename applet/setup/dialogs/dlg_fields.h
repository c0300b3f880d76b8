// The edit fields and limit checks the PVC and address dialogs use: a
// number field under a digit-run format, a picture field under a mask, and
// the rate and number limit checks with their "Notice" counters. They stand
// on the kit's edit line until the shared formatted fields join the build;
// the dialogs only construct, load, store and read them.
#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "applet/shell/core/cell_rate.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/edit.h"

namespace dlgfields {

// Style bits the dialogs pass.
constexpr unsigned kNoLiterals = 0x40000;   // the stored text leaves out the literals
constexpr unsigned kPlaceholders = 0x200000;  // empty mask positions show '_'

// An unsigned 32-bit value typed as at most as many digits as the format
// has '#': digits go in at the caret, leading zeros go, excess digits drop
// off the end, other characters are refused. An empty field stores 0.
class NumberEdit : public zEditLine {
 public:
  NumberEdit(zWindow* parent, int id, unsigned* bound, const std::string& format, unsigned style = 0);
  bool store() override;
  bool load() override;
  int onChar(const zKeyEvt& e) override;

 private:
  unsigned* bound_;
  int digits_;
};

// A text typed under a picture ("[0-9](3)'.'[0-9](3)", "99'.'99"): the
// characters its positions take, no longer than its shown length. Store
// copies the text, without the literal characters under kNoLiterals; load
// lays a bound text holding no literal into the picture's input positions.
class PictureEdit : public zEditLine {
 public:
  PictureEdit(zWindow* parent, int id, std::string* bound, const std::string& picture, unsigned style = 0);
  bool store() override;
  bool load() override;
  int onChar(const zKeyEvt& e) override;
  const std::string& literals() const { return literals_; }

 private:
  std::string* bound_;
  unsigned style_;
  std::string allowed_;   // every character some input position takes
  std::string literals_;  // the quoted literal characters
  std::string layout_;    // per shown position: its literal, or '\0' for input
};

// Counters of the checks, shared by every field of every dialog.
struct LimitCounters {
  std::int32_t rateHigh = 0, rateLow = 0, rateBusy = 0;
  std::int32_t numberHigh = 0, numberLow = 0, numberBusy = 0;
};
LimitCounters& limitCounters();

// The rate-field check: the field's text stored into bound and read as the
// rate in its unit; beyond a bound the previous value (held within it) goes
// back into the field and "Notice" tells the first, third, ... time running.
// The line-rate button, when given, is pressed exactly while the rate equals
// the maximum. minimum may be null (no lower bound).
void clampRateEdit(cellRate& rate, zEditBase& edit, unsigned& bound, zBitmapButton* lineRateButton,
                   cellRate& maximum, const char* maxMessage, cellRate* minimum, const char* minMessage);

// The number-field check: the previous value is the bound number, or the
// digits of the bound text; the new one the field's text read the same way.
// A divisor above 1 shows values as fixed-point ("%d.%02d" for 100).
using NumberBound = std::variant<const unsigned*, const std::string*>;
void clampNumberEdit(zEditBase& edit, NumberBound bound, std::uint32_t maximum, std::uint32_t minimum,
                     std::uint32_t divisor, const char* maxMessage, const char* minMessage);

// The value shown with a divisor: "%d" for 0 or 1, else fixed point.
std::string fixedPoint(std::uint32_t value, std::uint32_t divisor);

}  // namespace dlgfields
