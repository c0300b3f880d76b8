// The number formatter: the format language, unformatting a shown number
// into its digits, the keystroke rules (insert at the caret, drop excess
// digits, no leading zeros, separators put back), validation against the
// digit positions, and the stored decimal form.
#include "applet/widgets/fields/num_formatter.h"

#include <algorithm>
#include <cctype>

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

zNumFormatter::zNumFormatter(std::uint32_t style, const std::string& format, std::unique_ptr<zIntlContext> settings)
    : zFormatter(style), own_(std::move(settings)) {
  parse(format);
}

const std::string& zNumFormatter::symbol() const { return intl().currCurrency; }

void zNumFormatter::parse(const std::string& f) {
  const std::size_t n = f.size();
  std::size_t i = 0;
  bool abort = false;
  // Prefix flags run until the first '#', '0' or '['. Any character not handled aborts, and an
  // aborted format gets no positions at all.
  while (i < n && f[i] != '#' && f[i] != '[' && f[i] != '0' && !abort) {
    char c = f[i];
    char next = i + 1 < n ? f[i + 1] : 0;
    switch (c) {
      case '$': currency = signsShown = minusAllowed = true; ++i; break;
      case '+': signsShown = minusAllowed = plusShown = true; ++i; break;
      case '-': signsShown = minusAllowed = true; ++i; break;
      case 'F': fillGroup = true; ++i; break;
      case ' ': ++i; break;
      case 'L':
      case 'T': {
        bool both = (c == 'L' && next == 'T') || (c == 'T' && next == 'L');
        // L and T take the next character as fill, and LT or TL set both, so "LT*###" fills both
        // sides with '*'. A missing fill or a digit 1 to 9 aborts.
        std::size_t at = both ? i + 2 : i + 1;
        char fill = at < n ? f[at] : 0;
        if (fill == 0 || (fill >= '1' && fill <= '9')) {
          abort = true;
          break;
        }
        if (both || c == 'L') leadFill = fill;
        if (both || c == 'T') trailFill = fill;
        i = at + 1;
        break;
      }
      case 'R':
        // R1 gives mode 1, R2 mode 2 and R3 mode 0.
        if (next == '1') editMode = 1;
        else if (next == '2') editMode = 2;
        else if (next == '3') editMode = 0;
        else abort = true;
        i += 2;
        break;
      default: abort = true; break;
    }
  }
  // Placeholder style overrides any L/T fill with '#' on both sides.
  if (style & FMT_PLACEHOLDERS) {
    leadFill = trailFill = '#';
    fillGroup = false;
  }
  // Separators are chosen after the prefix, so a '$' format uses the currency ones.
  decimalChar = currency ? intl().currDecimal : intl().decimal;
  thousandChar = currency ? intl().currThousand : intl().thousand;
  if (!abort) {
    // Positions stop at kMaxPositions or at the first character not understood, such as a second
    // '.'.
    while (i < n && static_cast<int>(positions.size()) < kMaxPositions) {
      char c = f[i];
      if (c == '#') {
        // An unfilled '#' gets a blank fill, which rendering treats as showing nothing. A '0'
        // position always shows a zero.
        char fill = hasPoint ? trailFill : leadFill;
        positions.push_back({Position::DIGIT, '0', '9', fill ? fill : ' '});
        ++i;
      } else if (c == '0') {
        positions.push_back({Position::DIGIT, '0', '9', '0'});
        ++i;
      } else if (c == ',') {
        positions.push_back({Position::THOUSANDS});
        ++i;
      } else if (c == '.' && !hasPoint) {
        hasPoint = true;
        positions.push_back({Position::POINT});
        ++i;
      } else if (c == '[' && i + 4 < n && f[i + 2] == '-' && f[i + 3] >= f[i + 1]) {
        positions.push_back({Position::DIGIT, f[i + 1], f[i + 3], hasPoint ? (trailFill ? trailFill : ' ') : (leadFill ? leadFill : ' ')});
        i += 5;
      } else if (c == '[' && i + 3 < n && f[i + 1] == '!') {
        positions.push_back({Position::NOT_DIGIT, f[i + 2], f[i + 2], hasPoint ? (trailFill ? trailFill : ' ') : (leadFill ? leadFill : ' ')});
        i += 4;
      } else {
        break;
      }
    }
  }
  // Without a point, pointIndex is one past the last position, so every digit position counts as
  // an integer digit. "#,###.##" gives pointIndex 5, intDigits 4 and fracDigits 2.
  pointIndex = static_cast<int>(positions.size());
  for (int p = 0; p < static_cast<int>(positions.size()); ++p) {
    const Position& q = positions[p];
    if (q.kind == Position::POINT) pointIndex = p;
    else if (q.kind == Position::DIGIT || q.kind == Position::NOT_DIGIT) (hasPoint && pointIndex < p ? fracDigits : intDigits) += 1;
  }
}

bool zNumFormatter::fits(char c, const Position& p) const {
  if (p.kind == Position::DIGIT) return c >= p.lo && c <= p.hi;
  if (p.kind == Position::NOT_DIGIT) return isDigit(c) && c != p.lo;
  return false;
}

// --- unformatting and rendering ----------------------------------------------

zNumFormatter::Parts zNumFormatter::unformat(const std::string& text, int selStart, int selEnd, bool forValidation) const {
  struct Kept {
    char c;
    int at;
  };
  std::vector<Kept> kept;
  const std::string& sym = symbol();
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    char c = text[i];
    // The currency symbol is skipped whole. Signs, parentheses and (for currency only) blanks are
    // dropped whenever signs or currency are shown.
    if (currency && !sym.empty() && text.compare(i, sym.size(), sym) == 0) {
      i += static_cast<int>(sym.size()) - 1;
      continue;
    }
    if ((currency || signsShown) && (c == '-' || c == '+' || c == '(' || c == ')' || (currency && c == ' '))) continue;
    kept.push_back({c, i});
  }
  // Leading characters other than 1 to 9 and the point are removed: zeros, fills and separators.
  // So "0012.50" keeps "12.50", and "0.5" keeps ".5".
  while (!kept.empty() && kept.front().c != decimalChar && !(kept.front().c >= '1' && kept.front().c <= '9'))
    kept.erase(kept.begin());
  auto point = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.c == decimalChar; });
  // After the point, trailing non-digits are dropped, and for validation trailing zeros too, so
  // "12.50" counts as "12.5".
  if (hasPoint && point != kept.end()) {
    std::size_t pi = point - kept.begin();
    while (kept.size() > pi + 1 && (!isDigit(kept.back().c) || (forValidation && kept.back().c == '0'))) kept.pop_back();
  }
  // Thousands separators are removed wherever they are, unless the locale uses the same character
  // for the point.
  kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.c == thousandChar && k.c != decimalChar; }),
             kept.end());

  Parts p;
  bool inFrac = false;
  for (const Kept& k : kept) {
    if (hasPoint && !inFrac && k.c == decimalChar) {
      inFrac = p.sawPoint = true;
      continue;
    }
    (inFrac ? p.fp : p.ip) += k.c;
    (inFrac ? p.fpAt : p.ipAt).push_back(k.at);
  }
  // Caret and selection end as indexes into ip + "." + fp.
  auto toD = [&](int at) {
    // Counts the kept characters before the text index, with the point counting as one. When no
    // point was seen, the result is held at the integer length.
    int d = 0;
    bool frac = false;
    for (const Kept& k : kept) {
      if (k.at >= at) break;
      if (hasPoint && !frac && k.c == decimalChar) frac = true;
      ++d;
    }
    if (hasPoint && !p.sawPoint && d > static_cast<int>(p.ip.size())) d = static_cast<int>(p.ip.size());
    return d;
  };
  p.caret = toD(selStart);
  p.selEnd = toD(selEnd);
  return p;
}

std::string zNumFormatter::decorate(const std::string& number, int& caret) const {
  // Only currency or sign formats are decorated, and the caret moves right by the length of what
  // goes before the number.
  if (!currency && !signsShown) return number;
  std::string before, after;
  if (currency) {
    const std::string& sym = symbol();
    const std::string gap = intl().symbolBlank ? " " : "";
    if (negative) {
      const std::string ngap = intl().negBlank ? " " : "";
      bool symAfter = intl().negSymbolAfter;
      std::string sb = symAfter ? "" : sym + ngap, sa = symAfter ? ngap + sym : "";
      // Negative amounts follow the profile's form. Form 0 with the symbol in front and no blank
      // shows 12.50 as "($12.50)".
      switch (intl().negativeForm) {
        case 0: before = "(" + sb; after = sa + ")"; break;
        case 2: before = sb; after = sa + "-"; break;
        case 3: before = sb; after = "-" + sa; break;
        case 4: before = sb + "-"; after = sa; break;
        default: before = "-" + sb; after = sa; break;
      }
    } else if (intl().symbolBefore) {
      before = sym + gap;
    } else {
      after = gap + sym;
    }
  } else if (negative) {
    before = "-";
  } else if (plusShown) {
    before = "+";
  }
  caret += static_cast<int>(before.size());
  return before + number + after;
}

std::string zNumFormatter::render(const Parts& p, int& caret) const {
  // Integer digits right to left against the integer positions, with the
  // thousands separators where the format has them.
  std::string rev;
  std::vector<int> revAt(p.ip.size());
  int pos = pointIndex - 1;
  // Each digit takes one position, moving left from the point, and a separator position reached
  // before a digit is written first. "#,###" with 1234 gives "1,234". Digits beyond the positions
  // are still written, with no more separators.
  for (int k = static_cast<int>(p.ip.size()) - 1; k >= 0;) {
    if (pos >= 0 && positions[pos].kind == Position::THOUSANDS) {
      rev += thousandChar;
      --pos;
      continue;
    }
    revAt[k] = static_cast<int>(rev.size());
    rev += p.ip[k--];
    if (pos >= 0) --pos;
  }
  for (; pos >= 0; --pos)
    if (positions[pos].kind != Position::THOUSANDS && positions[pos].fill != ' ') rev += positions[pos].fill;
  std::string out(rev.rbegin(), rev.rend());
  const int intLen = static_cast<int>(out.size());
  const int ipn = static_cast<int>(p.ip.size());
  int c = p.caret;
  int at;
  // A caret inside the integer digits maps through revAt: in "1,234", caret 1 (before the 2) lands
  // at index 2. Past them, the caret goes after the point plus the fraction digits before it.
  if (c < ipn) at = intLen - 1 - revAt[c];
  else if (c == ipn || !hasPoint) at = intLen;
  else at = intLen + 1 + std::min(c - ipn - 1, static_cast<int>(p.fp.size()));
  if (hasPoint) {
    out += decimalChar;
    out += p.fp;
    int used = 0;
    for (int q = pointIndex + 1; q < static_cast<int>(positions.size()); ++q) {
      if (positions[q].kind != Position::DIGIT && positions[q].kind != Position::NOT_DIGIT) continue;
      if (used++ >= static_cast<int>(p.fp.size()) && positions[q].fill != ' ') out += positions[q].fill;
    }
  }
  if (out.empty() || out[0] == decimalChar) {
    out = "0" + out;
    at = std::min(at + 1, static_cast<int>(out.size()));
  }
  caret = at;
  return decorate(out, caret);
}

std::string zNumFormatter::emptyDisplay() const {
  std::string out;
  // Only fills are shown, with "0" for a side that has none. "##.##" shows "0.0", and with
  // placeholders it shows "##.##".
  for (int q = 0; q < pointIndex; ++q)
    if (positions[q].kind != Position::THOUSANDS && positions[q].fill != ' ') out += positions[q].fill;
  if (out.empty()) out = "0";
  if (hasPoint) {
    out += decimalChar;
    std::string frac;
    for (int q = pointIndex + 1; q < static_cast<int>(positions.size()); ++q)
      if (positions[q].kind != Position::THOUSANDS && positions[q].fill != ' ') frac += positions[q].fill;
    out += frac.empty() ? "0" : frac;
  }
  int caret = 0;
  return decorate(out, caret);
}

// --- keystrokes --------------------------------------------------------------

int zNumFormatter::format(std::string& text, const char* input, int length, int& selStart, int& selEnd) {
  if (selStart > selEnd) std::swap(selStart, selEnd);
  // A typed text starting with the point collapses the selection and types the point. It then
  // replays every character, the first included, as its own keystroke.
  if (length > 1 && input[0] == decimalChar) {
    selEnd = selStart;
    format(text, &decimalChar, 1, selStart, selEnd);
    for (int i = 0; i < length && input[i]; ++i) format(text, input + i, 1, selStart, selEnd);
    return FMT_DONE;
  }
  // An empty field is given its empty display, with the caret at its start, before anything is
  // applied.
  if (text.empty()) {
    text = emptyDisplay();
    selStart = selEnd = 0;
  }
  selStart = std::clamp(selStart, 0, static_cast<int>(text.size()));
  selEnd = std::clamp(selEnd, selStart, static_cast<int>(text.size()));
  if (length <= 0) return FMT_DONE;

  const bool isDelete = input[0] == FMT_BACKSPACE && length == 2;
  const bool isBack = input[0] == FMT_BACKSPACE && length == 1;
  const bool multi = length > 1 && !isDelete;
  Parts p = unformat(text, selStart, selEnd, false);
  const char* in = input;
  int len = isDelete ? 1 : length;
  // A typed text may start with a sign, which sets the sign and is not typed.
  if (multi && (in[0] == '-' || in[0] == '+')) {
    negative = in[0] == '-';
    ++in;
    --len;
  }
  const char c = len > 0 ? in[0] : 0;
  auto ipn = [&] { return static_cast<int>(p.ip.size()); };
  // Every change ends here: the text is rendered anew and the selection collapses to the caret.
  // Setting typed turns on the edit-mode rules for later keys.
  auto finish = [&] {
    int caret = 0;
    text = render(p, caret);
    selStart = selEnd = std::max(caret, 0);
    typed = true;
    return FMT_DONE;
  };
  // Edit modes restrict which part of the number may change once typed in.
  if (typed && editMode != 3) {
    bool hasSel = p.caret != p.selEnd;
    if (c == decimalChar && !hasSel) {
      p.caret = p.selEnd = hasPoint ? ipn() + 1 : ipn();
      return finish();
    }
    if (editMode == 0) {
      p.selEnd = p.caret;
      return finish();
    }
    // Mode 1 lets only the fraction change. A selection starting in the integer part starts after
    // the point instead, and a caret in the integer part (or just after the point, for backspace)
    // changes nothing.
    if (editMode == 1) {
      if (hasSel && p.caret <= ipn()) p.caret = std::min(ipn() + 1, p.selEnd);
      if (p.caret == p.selEnd && (p.caret < ipn() + (isBack ? 2 : 1))) {
        p.selEnd = p.caret;
        return finish();
      }
    } else if (editMode == 2) {
      if (hasSel && p.selEnd > ipn()) p.selEnd = std::max(ipn(), p.caret);
      if (p.caret == p.selEnd && p.caret > ipn() - (isDelete ? 1 : 0)) return finish();
    }
  }
  // The digits of the selection (the point stays).
  auto deleteSelection = [&] {
    // Works on the digit string ip + "." + fp and keeps the point. With "1234.56" and selection 2
    // to 6, "12.6" is kept, and dot = 4 - 4 + 2 = 2 splits it into "12" and "6".
    int a = std::min(p.caret, p.selEnd), b = std::max(p.caret, p.selEnd);
    if (a == b) return;
    std::string d = p.ip + (hasPoint ? "." : "") + p.fp;
    std::string keep;
    for (int i = 0; i < static_cast<int>(d.size()); ++i)
      if (i < a || i >= b || (hasPoint && i == ipn())) keep += d[i];
    if (hasPoint) {
      std::size_t dot = static_cast<std::size_t>(ipn()) - std::min(ipn(), b) + static_cast<std::size_t>(std::min(ipn(), a));
      p.ip = keep.substr(0, dot);
      p.fp = keep.substr(dot + 1);
    } else {
      p.ip = keep;
    }
    p.caret = p.selEnd = a;
  };
  const bool isDigitInput = isDigit(c);
  // A sign, point or digit replaces the selection, while any other character leaves it in place.
  if (c == '-' || c == '+' || c == decimalChar || isDigitInput) deleteSelection();

  if (isBack || isDelete) {
    if (p.caret != p.selEnd) {
      deleteSelection();
    } else if (isBack) {
      // Backspace just after the point takes the last integer digit, and inside the fraction it
      // takes the digit before the caret.
      if (hasPoint && p.caret == ipn() + 1) {
        if (!p.ip.empty()) p.ip.pop_back();
        p.caret = ipn();
      } else if (p.caret > 0 && p.caret <= ipn()) {
        p.ip.erase(p.caret - 1, 1);
        --p.caret;
      } else if (hasPoint && p.caret > ipn() + 1) {
        p.fp.erase(p.caret - ipn() - 2, 1);
        --p.caret;
      }
    } else {
      if (hasPoint && p.caret == ipn()) {
        if (!p.fp.empty()) p.fp.erase(0, 1);
      } else if (p.caret < ipn()) {
        p.ip.erase(p.caret, 1);
      } else if (hasPoint && p.caret - ipn() - 1 < static_cast<int>(p.fp.size())) {
        p.fp.erase(p.caret - ipn() - 1, 1);
      }
    }
    p.selEnd = p.caret;
    // An emptied part shows "0" unless it has a fill. The new integer zero pushes a caret that was
    // past it one place to the right.
    if (hasPoint && p.fp.empty() && !trailFill) p.fp = "0";
    if (p.ip.empty() && !leadFill) {
      p.ip = "0";
      if (p.caret > 0) ++p.caret;
    }
    return finish();
  }
  p.selEnd = p.caret;
  if (c == '-') {
    negative = !negative;
  } else if (c == '+') {
    negative = false;
  } else if (c == decimalChar) {
    p.caret = hasPoint ? ipn() + 1 : ipn();
  } else if (isDigitInput) {
    for (int i = 0; i < len && in[i]; ++i) {
      char ch = in[i];
      if (ch == '.' || ch == decimalChar) {
        if (hasPoint) p.caret = ipn() + 1;
        continue;
      }
      // A fraction digit is inserted at the caret, and the last one is dropped past fracDigits.
      // "##.##" with fraction 12, caret at its start, typing 9 gives 91.
      if (hasPoint && p.caret > ipn()) {
        int at = std::min(p.caret - ipn() - 1, static_cast<int>(p.fp.size()));
        p.fp.insert(p.fp.begin() + at, ch);
        if (static_cast<int>(p.fp.size()) > fracDigits) p.fp.pop_back();
        p.caret = std::min(p.caret + 1, ipn() + 1 + static_cast<int>(p.fp.size()));
      } else if (p.ip.empty() || p.ip == "0") {
        if (ch != '0') {
          p.ip = std::string(1, ch);
          p.caret = 1;
        }
      } else {
        // Inserting drops the last integer digit past intDigits. "###" holding 123, caret at 0,
        // typing 4 gives 412.
        p.ip.insert(p.ip.begin() + p.caret, ch);
        if (ipn() > intDigits) p.ip.pop_back();
        p.caret = std::min(p.caret + 1, ipn());
      }
    }
    std::size_t zeros = 0;
    while (zeros < p.ip.size() && p.ip[zeros] == '0') ++zeros;
    p.ip.erase(0, zeros);
    p.caret = std::max(0, p.caret - static_cast<int>(zeros));
  } else {
    return FMT_DONE;  // a character with no meaning here
  }
  p.selEnd = p.caret;
  return finish();
}

// --- validation and store ----------------------------------------------------

bool zNumFormatter::validate(const std::string& text, int& selStart, int& selEnd) {
  // Read for validation, so neither trailing fraction zeros nor leading zeros count as filled
  // digits.
  Parts p = unformat(text, 0, 0, true);
  auto invalidAt = [&](int at) {
    selStart = selEnd = at;
    return false;
  };
  const int i = static_cast<int>(p.ip.size()), f = static_cast<int>(p.fp.size());
  int pos = pointIndex - 1;
  // Integer digits are matched right to left against the digit positions, skipping separators. A
  // digit with no position left, or out of its range, is the offending place, given as its index
  // in the shown text.
  for (int k = i - 1; k >= 0; --k) {
    while (pos >= 0 && positions[pos].kind == Position::THOUSANDS) --pos;
    if (pos < 0 || !fits(p.ip[k], positions[pos])) return invalidAt(p.ipAt[k]);
    --pos;
  }
  pos = pointIndex + 1;
  for (int k = 0; k < f; ++k) {
    while (pos < static_cast<int>(positions.size()) && positions[pos].kind == Position::THOUSANDS) ++pos;
    if (pos >= static_cast<int>(positions.size()) || !fits(p.fp[k], positions[pos])) return invalidAt(p.fpAt[k]);
    ++pos;
  }
  const bool all = i >= intDigits && (!hasPoint || f >= fracDigits);
  const bool nothing = i == 0 && (!hasPoint || f == 0);
  const bool emptyOk = style & FMT_EMPTY_OK, allFilled = style & FMT_ALL_FILLED;
  bool ok;
  // Empty allowed alone passes anything. Empty allowed with all filled takes nothing or
  // everything. All filled alone needs every digit. Otherwise at least one digit is needed.
  if (emptyOk && !allFilled) ok = true;
  else if (emptyOk) ok = nothing || all;
  else if (allFilled) ok = all;
  else ok = !nothing;
  if (ok) return true;
  int at = 0;
  if (i > 0) at = p.ipAt.back() + 1;
  else if (std::size_t d = text.find(decimalChar); hasPoint && d != std::string::npos) at = static_cast<int>(d);
  return invalidAt(at);
}

bool zNumFormatter::store(std::string& text, std::uint32_t) {
  // The stored form uses '.' whatever the locale's point, with no separators or symbol, so
  // "$1,234.5" stores as "1234.5". An empty number stores as "0" or "0.0".
  Parts p = unformat(text, 0, 0, false);
  std::string s = p.ip;
  if (hasPoint) s += "." + p.fp;
  if (!s.empty() && s.front() == '.') s = "0" + s;
  if (!s.empty() && s.back() == '.') s += "0";
  if (s.empty()) s = hasPoint ? "0.0" : "0";
  // The minus comes from the sign the keys set, not from the text.
  if (signsShown && negative) s = "-" + s;
  text = s;
  return true;
}

int zNumFormatter::firstInputPosition(const std::string& text) {
  // The first digit or fill character, or the end of the text when there is none.
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    char c = text[i];
    if (isDigit(c) || (leadFill && c == leadFill) || (trailFill && c == trailFill)) return i;
  }
  return static_cast<int>(text.size());
}
