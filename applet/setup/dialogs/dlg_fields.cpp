// The PVC and address dialogs' number and picture fields over the kit's
// edit line, and the rate and number limit checks.
#include "applet/setup/dialogs/dlg_fields.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/win32/msgbox.h"

namespace dlgfields {

// Provides edit fields bound to a caller's variable: NumberEdit for unsigned values and
// PictureEdit for strings shaped by a picture, each copying to the variable on store and from it
// on load. NumberEdit sizes itself from the '#' count of its format and admits only digits;
// PictureEdit compiles its picture into a set of allowed characters and a layout of literal
// positions. clampRateEdit and clampNumberEdit put an earlier value back when a field leaves its
// bounds and warn in a box, with the shared limitCounters() counts.
NumberEdit::NumberEdit(zWindow* parent, int id, unsigned* bound, const std::string& format, unsigned style)
    : zEditLine(parent, id, nullptr, style),
      bound_(bound),
      digits_(std::max<int>(1, static_cast<int>(std::count(format.begin(), format.end(), '#')))) {
  // The length is the count of '#', at least 1; e.g. "####" allows 4 digits.
  setTextLimit(digits_);
  load();
}

bool NumberEdit::store() {
  // Without a bound variable nothing is stored and false is returned.
  if (!bound_) return false;
  std::string digits;
  for (char c : text())
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  *bound_ = static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 10));
  return true;
}

bool NumberEdit::load() {
  std::string t = std::to_string(bound_ ? *bound_ : 0u);
  // A value longer than the field keeps only its leading digits.
  if (static_cast<int>(t.size()) > digits_) t.resize(digits_);
  setText(t);
  return true;
}

int NumberEdit::onChar(const zKeyEvt& e) {
  // Control characters go on to default handling; any other non-digit is swallowed by returning 1.
  if (e.ch < 0x20) return 0;  // backspace, Enter and Esc keep their own handling
  if (!std::isdigit(static_cast<unsigned char>(e.ch))) return 1;
  int start = 0, end = 0;
  selection(start, end);
  std::string t = text();
  t.replace(start, end - start, 1, static_cast<char>(e.ch));
  int caret = start + 1;
  // Leading zeros are stripped, keeping a lone 0, and the caret moves back with each; e.g. text
  // "0", caret at the end, typing 5 gives "05", then "5" with the caret at 1.
  while (t.size() > 1 && t[0] == '0') {
    t.erase(0, 1);
    caret = std::max(caret - 1, 0);
  }
  if (static_cast<int>(t.size()) > digits_) t.resize(digits_);
  setText(t);
  setCaret(std::min<int>(caret, static_cast<int>(text().size())));
  return 1;
}

PictureEdit::PictureEdit(zWindow* parent, int id, std::string* bound, const std::string& picture, unsigned style)
    : zEditLine(parent, id, nullptr, style), bound_(bound), style_(style) {
  // Sets "[...]" add their ranges, quoted literals their character, '9'
  // and '#' a digit; a repeat "(n)" repeats the position before it.
  char last = 0;
  // The layout holds one entry per position: 0 for a typed position, the literal's character for a
  // literal position.
  for (std::size_t i = 0; i < picture.size(); ++i) {
    char c = picture[i];
    if (c == '[') {
      std::size_t close = picture.find(']', i);
      if (close == std::string::npos) break;
      for (std::size_t j = i + 1; j < close; ++j) {
        // A range needs a character on each side of '-'; e.g. "a-f" adds a through f.
        if (j + 2 < close && picture[j + 1] == '-') {
          for (int k = picture[j]; k <= picture[j + 2]; ++k) allowed_ += static_cast<char>(k);
          j += 2;
        } else {
          allowed_ += picture[j];
        }
      }
      i = close;
      // A set fills one typed position.
      last = 0;
    } else if (c == '\'' && i + 1 < picture.size()) {
      last = picture[i + 1];
      allowed_ += last;
      literals_ += last;
      i += 2;
    } else if (c == '(') {
      std::size_t close = picture.find(')', i);
      if (close == std::string::npos) break;
      int n = std::atoi(picture.substr(i + 1, close - i - 1).c_str());
      // The previous position is copied n - 1 times, so it appears n times in all; a repeat of 0
      // or 1 changes nothing.
      if (n > 1 && !layout_.empty()) layout_.append(static_cast<std::size_t>(n - 1), layout_.back());
      i = close;
      // Skips the layout append, since the repeat itself is no position.
      continue;
    } else {
      if (c == '9' || c == '#') allowed_ += "0123456789";
      last = 0;
    }
    layout_ += last;
  }
  allowed_ += '_';  // the placeholder of an empty position
  // The text limit equals the number of layout positions.
  setTextLimit(static_cast<int>(layout_.size()));
  load();
}

bool PictureEdit::store() {
  if (!bound_) return false;
  std::string t = text();
  // With kNoLiterals the separators are dropped, so the bound string keeps only the typed
  // positions, underscores included.
  if (style_ & kNoLiterals)
    t.erase(std::remove_if(t.begin(), t.end(), [&](char c) { return literals_.find(c) != std::string::npos; }),
            t.end());
  *bound_ = t;
  return true;
}

bool PictureEdit::load() {
  std::string t = bound_ ? *bound_ : std::string();
  // Stored text that holds none of the literals is spread over the layout: a literal position
  // shows its literal, a typed position takes the next stored character, and the spreading stops
  // when the stored characters run out.
  if (!literals_.empty() && t.find_first_of(literals_) == std::string::npos && !t.empty()) {
    std::string shown;
    std::size_t next = 0;
    for (char slot : layout_) {
      if (next >= t.size()) break;
      shown += slot ? slot : t[next++];
    }
    t = shown;
  }
  setText(t);
  return true;
}

int PictureEdit::onChar(const zKeyEvt& e) {
  if (e.ch < 0x20) return 0;
  // Returning 1 swallows a character outside the allowed set; 0 lets the edit take it.
  return allowed_.find(static_cast<char>(e.ch)) == std::string::npos ? 1 : 0;
}

LimitCounters& limitCounters() {
  // One set of counts for every field, created on first use.
  static LimitCounters counters;
  return counters;
}

namespace {
void notice(zEditBase& edit, const std::string& text) {
  MessageBoxA(edit.handle(), text.c_str(), "Notice", MB_OK | MB_ICONWARNING);
}

std::string rateText(const std::string& message, const cellRate& r) {
  std::ostringstream os;
  os << message;
  writeCellRate(os, r);
  os << '.';
  return os.str();
}

// The previous value goes back into the field, held within the bound.
void putBack(cellRate& rate, const cellRate& previous, zEditBase& edit) {
  // The cells come from the previous value and are converted back into its unit; guard keeps this
  // setText from running clampRateEdit on the same rate again.
  rate.cells = previous.cells;
  rate.toUnit(rate.cells, previous.unit, previous.kind);
  rate.guard = 1;
  edit.setText(std::to_string(rate.shown));
  edit.repaint();
  rate.guard = 0;
}
}  // namespace

void clampRateEdit(cellRate& rate, zEditBase& edit, unsigned& bound, zBitmapButton* lineRateButton,
                   cellRate& maximum, const char* maxMessage, cellRate* minimum, const char* minMessage) {
  // Set while putBack rewrites the field.
  if (rate.guard) return;
  LimitCounters& n = limitCounters();
  cellRate previous = rate;
  edit.store();
  rate.shown = bound;
  rate.fromUnit(rate.shown, rate.unit, rate.kind);
  // Over the maximum: the maximum is converted into the unit the field had, the previous value is
  // lowered to it if above, and that goes back in the field.
  if (maximum.cells < rate.cells) {
    n.rateBusy = 1;
    maximum.toUnit(maximum.cells, previous.unit, maximum.kind);
    if (previous.cells > maximum.cells) previous = maximum;
    putBack(rate, previous, edit);
    // Shown only on even counts, every other rejection in a row; the low count is reset so a later
    // low value warns at once.
    if (n.rateHigh % 2 == 0) notice(edit, rateText(maxMessage, maximum));
    ++n.rateHigh;
    n.rateBusy = 0;
    n.rateLow = 0;
  } else if (minimum && rate.cells < minimum->cells) {
    n.rateBusy = 1;
    minimum->toUnit(minimum->cells, previous.unit, minimum->kind);
    if (previous.cells < minimum->cells) previous = *minimum;
    putBack(rate, previous, edit);
    if (n.rateLow % 2 == 0) notice(edit, rateText(minMessage, *minimum));
    ++n.rateLow;
    n.rateBusy = 0;
    n.rateHigh = 0;
  } else if (!n.rateBusy) {
    n.rateHigh = 0;
    n.rateLow = 0;
  }
  // The line-rate button is checked exactly when the rate equals the maximum.
  if (lineRateButton) lineRateButton->setCheck(rate.cells == maximum.cells);
}

std::string fixedPoint(std::uint32_t value, std::uint32_t divisor) {
  // A divisor of 0 or 1 means a plain integer.
  if (divisor <= 1) return std::to_string(static_cast<std::int32_t>(value));
  // The places are the divisor's digits minus one; e.g. value 1234, divisor 100: format "%d.%02d"
  // gives "12.34".
  int places = static_cast<int>(std::to_string(divisor).size()) - 1;
  char format[32], out[48];
  std::snprintf(format, sizeof format, "%%d.%%0%dd", places);
  std::snprintf(out, sizeof out, format, static_cast<int>(value / divisor), static_cast<int>(value % divisor));
  return out;
}

namespace {
std::uint32_t digitsOf(const std::string& s) {
  std::uint32_t v = 0;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) v = v * 10 + static_cast<std::uint32_t>(c - '0');
  return v;
}
}  // namespace

void clampNumberEdit(zEditBase& edit, NumberBound bound, std::uint32_t maximum, std::uint32_t minimum,
                     std::uint32_t divisor, const char* maxMessage, const char* minMessage) {
  LimitCounters& n = limitCounters();
  if (n.numberBusy) return;
  std::uint32_t previous = 0, value = 0;
  // A string bound is read digit by digit like the field text; for an unsigned bound the field
  // text is parsed with strtol.
  if (auto* text = std::get_if<const std::string*>(&bound)) {
    previous = digitsOf(**text);
    value = digitsOf(edit.text());
  } else {
    previous = *std::get<const unsigned*>(bound);
    value = static_cast<std::uint32_t>(std::strtol(edit.text().c_str(), nullptr, 10));
  }
  auto reject = [&](std::uint32_t held, std::uint32_t limit, const char* message, std::int32_t& count) {
    n.numberBusy = 1;
    edit.setText(fixedPoint(held, divisor));
    edit.repaint();
    if (count % 2 == 0) notice(edit, message + fixedPoint(limit, divisor) + ".");
    ++count;
    n.numberBusy = 0;
  };
  if (value > maximum) {
    // Too high: the field gets the previous value capped at the maximum; e.g. previous 50, maximum
    // 40 shows 40.
    reject(std::min(previous, maximum), maximum, maxMessage, n.numberHigh);
    n.numberLow = 0;
  } else if (value < minimum) {
    // Too low: the previous value is raised to the minimum if below it.
    reject(std::max(previous, minimum), minimum, minMessage, n.numberLow);
    n.numberHigh = 0;
  } else {
    n.numberHigh = 0;
    n.numberLow = 0;
  }
}

}  // namespace dlgfields
