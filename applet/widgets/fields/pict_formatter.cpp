// The picture formatter: parsing the picture language into positions,
// placing a text into the positions, and the keystroke, validation and
// store rules of a picture-mask field.
//  - positions: acceptance per mask, set and literal
//  - parsing: masks, sets, quoted literals, repeats
//  - placement and shifting
//  - keystrokes, validation, store
#include "applet/widgets/fields/pict_formatter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

struct MaskRule {
  char mask;
  char placeholder;
  bool (*takes)(char);
};
// The mask characters of the picture language and what each takes.
constexpr MaskRule kMasks[] = {
    {'9', '#', [](char c) { return isDigit(c); }},
    {'#', '#', [](char c) { return isDigit(c) || c == ' ' || c == '+' || c == '-'; }},
    {'!', '_', [](char) { return true; }},
    {'A', '_', [](char c) { return isAlpha(c) || c == ' '; }},
    {'N', '_', [](char c) { return isAlpha(c) || isDigit(c); }},
    {'X', '_', [](char) { return true; }},
};
const MaskRule* maskRule(char c) {
  for (const auto& m : kMasks)
    if (m.mask == c) return &m;
  return nullptr;
}
}  // namespace

// --- positions ---------------------------------------------------------------

zPictStrMaskEl::zPictStrMaskEl(char mask) : zPictStrEl(INPUT, mask), hold(maskRule(mask)->placeholder) {}

bool zPictStrMaskEl::accept(char c, bool checkOnly, std::uint32_t style) {
  if (c == hold) {
    current = 0;
    return true;
  }
  if (c == 0 || !maskRule(pictureChar)->takes(c)) return false;
  if (pictureChar == '!' && std::islower(static_cast<unsigned char>(c))) c = upper(c);
  if (checkOnly) return true;
  if (style & FMT_LOWER) c = lower(c);
  if (style & FMT_UPPER) c = upper(c);
  current = c;
  return true;
}

bool zPictStrSetEl::accept(char c, bool, std::uint32_t) {
  if (c == '_') {
    current = 0;
    return true;
  }
  if (c == 0) return false;
  bool in = set[static_cast<unsigned char>(c)];
  if (in == complement) return false;
  current = c;
  return true;
}

// --- parsing -----------------------------------------------------------------

zPictFormatter::zPictFormatter(std::uint32_t style, const std::string& picture)
    : zFormatter(style), picture(picture) {
  parse();
  for (int p = 0; p < positionCount(); ++p)
    if (positions[p]->isLiteral()) literalPositions.push_back(p);
}

void zPictFormatter::parse() {
  std::size_t i = 0;
  bool repeatable = false;  // the element just read is a mask or set position
  while (i < picture.size() && positionCount() < kMaxPositions) {
    char c = picture[i];
    if (maskRule(c)) {
      positions.push_back(std::make_unique<zPictStrMaskEl>(c));
      repeatable = true;
      ++i;
    } else if (c == '[') {
      i = parseSet(i + 1);
      repeatable = true;
    } else if (c == '\'') {
      i = parseLiteral(i + 1);
      repeatable = false;
    } else if (c == '(') {
      i = parseRepeat(i + 1, repeatable);
      repeatable = false;
    } else {
      repeatable = false;
      ++i;
    }
  }
}

// Reads a set after its "["; a malformed set is left empty (only its
// placeholder fits) and reading goes on after the faulty character.
std::size_t zPictFormatter::parseSet(std::size_t i) {
  auto el = std::make_unique<zPictStrSetEl>();
  std::bitset<256> set;
  bool complement = false;
  bool ok = false;
  const std::size_t n = picture.size();
  // One set character, plain or quoted; answers false when unfinished.
  auto readChar = [&](std::size_t& at, unsigned char& out) {
    if (at >= n) return false;
    if (picture[at] == '\'') {
      if (at + 2 >= n || picture[at + 2] != '\'') {
        at = std::min(at + 2, n);
        return false;
      }
      out = static_cast<unsigned char>(picture[at + 1]);
      at += 3;
      return true;
    }
    out = static_cast<unsigned char>(picture[at++]);
    return true;
  };
  if (i < n && picture[i] == '!') {
    complement = true;
    ++i;
  }
  while (i < n) {
    if (picture[i] == ']') {
      ok = true;
      ++i;
      break;
    }
    unsigned char lo = 0;
    if (!readChar(i, lo)) break;
    if (i < n && picture[i] == '-') {
      ++i;
      unsigned char hi = 0;
      if (i >= n || picture[i] == ']' || !readChar(i, hi) || hi <= lo) {
        if (i < n) ++i;
        break;
      }
      for (int ch = lo; ch <= hi; ++ch) set.set(ch);
    } else {
      set.set(lo);
    }
  }
  if (ok) {
    el->set = set;
    el->complement = complement;
  }
  positions.push_back(std::move(el));
  return i;
}

std::size_t zPictFormatter::parseLiteral(std::size_t i) {
  const std::size_t n = picture.size();
  while (i < n) {
    char c = picture[i];
    if (c == '\'') {
      if (i + 1 < n && picture[i + 1] == '\'') {
        i += 1;  // a doubled quote stands for one quote
      } else {
        return i + 1;
      }
    }
    if (static_cast<int>(literalCount()) < kMaxLiterals && positionCount() < kMaxPositions)
      positions.push_back(std::make_unique<zPictStrLiteral>(c));
    ++i;
  }
  return i;
}

std::size_t zPictFormatter::parseRepeat(std::size_t i, bool repeatable) {
  const std::size_t n = picture.size();
  long count = 0;
  while (i < n && isDigit(picture[i])) {
    count = std::min(count * 10 + (picture[i] - '0'), 1000L);
    ++i;
  }
  if (i < n) ++i;  // the closing parenthesis
  if (repeatable && !positions.empty()) {
    const zPictStrEl& model = *positions.back();
    for (long k = 1; k < count && positionCount() < kMaxPositions; ++k) positions.push_back(model.clone());
  }
  return i;
}

// --- placement and shifting --------------------------------------------------

int zPictFormatter::literalCount() const {
  int n = 0;
  for (const auto& p : positions) n += p->isLiteral();
  return n;
}
int zPictFormatter::nextInput(int from) const {
  for (int p = std::max(from, 0); p < positionCount(); ++p)
    if (isInput(p)) return p;
  return -1;
}
int zPictFormatter::nextLiteral(int from) const {
  for (int p : literalPositions)
    if (p >= from) return p;
  return -1;
}
bool zPictFormatter::isLiteralChar(char c) const {
  for (int p : literalPositions)
    if (positions[p]->pictureChar == c) return true;
  return false;
}
void zPictFormatter::emptyAll() {
  for (auto& p : positions) p->clear();
}
void zPictFormatter::rememberOld() {
  for (int p = 0; p < positionCount(); ++p) oldChars[p] = positions[p]->charFor(style);
}

bool zPictFormatter::fill(const std::string& text, int start, bool record, int* last) {
  if (record) displayMap.clear();
  const bool multi = text.size() > 1;
  int in = nextInput(start);
  int lit = -1;
  if (multi) {
    lit = literalPositions.empty() ? -1 : literalPositions.front();
  } else if (!text.empty()) {
    lit = nextLiteral(start);
    // A separator typed just after that same separator lands on it.
    for (int p = start - 1; p >= 0 && positions[p]->isLiteral(); --p)
      if (positions[p]->pictureChar == text[0]) {
        lit = p;
        break;
      }
  }
  for (char c : text) {
    auto takesIn = [&] { return in >= 0 && positions[in]->accept(c, false, style); };
    auto takesLit = [&] { return lit >= 0 && positions[lit]->pictureChar == c; };
    int took = -1;
    if (lit < 0) {
      if (takesIn()) took = in;
    } else if (in < 0) {
      if (takesLit()) took = lit;
    } else if (lit < in && multi) {
      if (takesLit()) took = lit;
      else if (takesIn()) took = in;
    } else {
      if (multi && isLiteralChar(c)) {
        int q = in;
        while (q < positionCount() && oldChars[q] != c) ++q;
        if (q < positionCount() && positions[q]->isLiteral()) took = lit = q;
      }
      if (took < 0) {
        if (takesIn()) took = in;
        else if (takesLit()) took = lit;
      }
    }
    if (took < 0) return false;
    in = nextInput(took + 1);
    lit = nextLiteral(took + 1);
    if (record) displayMap.push_back(took);
    if (last) *last = took;
  }
  return true;
}

std::string zPictFormatter::buildText() const {
  std::string t;
  for (const auto& p : positions) {
    char c = p->charFor(style);
    if (!c && (style & FMT_PLACEHOLDERS)) c = p->placeholder();
    if (c) t += c;
  }
  return t;
}

std::string zPictFormatter::emptyDisplay() const {
  std::string t;
  for (const auto& p : positions) {
    if (p->isLiteral()) t += p->pictureChar;
    else if (style & FMT_PLACEHOLDERS) t += p->placeholder();
  }
  return t;
}

int zPictFormatter::displayIndex(int pos) const {
  if (style & FMT_PLACEHOLDERS) return pos;
  int n = 0;
  for (int p = 0; p < pos && p < positionCount(); ++p) n += positions[p]->isLiteral() || filled(p);
  return n;
}

int zPictFormatter::positionAt(int index) const {
  return index >= 0 && index < static_cast<int>(displayMap.size()) ? displayMap[index] : -1;
}

// Deleting at `from`: every later input position takes the character of the
// next one. Answers false when a character does not fit its new place.
bool zPictFormatter::shiftLeft(int from) {
  positions[from]->clear();
  for (int p = from, next = nextInput(from + 1); next >= 0; p = next, next = nextInput(next + 1)) {
    char c = oldChars[next];
    if (c && !positions[p]->accept(c, false, style)) return false;
    positions[next]->clear();
  }
  return true;
}

// Deleting the selection [from, to) of the shown text at once: its input
// positions are emptied and the characters after it move left into the gap.
// Deleting one place at a time would stop at the first place that refuses
// the character shifted into it (a prefix's first digit takes no 0) and keep
// the rest of the selection. When a character after the gap does not fit
// its new place, nothing after the gap moves.
void zPictFormatter::deleteSelected(int from, int to) {
  rememberOld();  // the characters as the shown text places them
  std::vector<int> gone;
  for (int i = from; i < to; ++i)
    if (int p = positionAt(i); p >= 0 && !positions[p]->isLiteral()) gone.push_back(p);
  if (gone.empty()) return;
  std::vector<int> chain;  // the input positions from the first deleted one on
  for (int q = gone.front(); q >= 0; q = nextInput(q + 1)) chain.push_back(q);
  std::vector<char> rest;  // what stands after the selection, empties included
  for (int q : chain)
    if (q > gone.back()) rest.push_back(oldChars[q]);
  for (int q : chain) positions[q]->clear();
  for (std::size_t k = 0; k < rest.size(); ++k) {
    if (!rest[k]) continue;
    if (!positions[chain[k]]->accept(rest[k], false, style)) {
      // Put back what stood after the gap, and leave the gap empty.
      for (int q : chain) {
        positions[q]->clear();
        if (q > gone.back() && oldChars[q]) positions[q]->accept(oldChars[q], false, style);
      }
      return;
    }
  }
}

// After a character went into `receiver`, the characters from there on move
// one input position to the right; the last one falls off.
void zPictFormatter::shiftRight(int receiver) {
  if (positions[receiver]->isLiteral()) return;
  int prev = receiver;
  for (int q = nextInput(receiver + 1); q >= 0; q = nextInput(q + 1)) {
    char c = oldChars[prev];
    if (!c || !positions[q]->accept(c, false, style)) break;
    prev = q;
  }
}

// --- keystrokes --------------------------------------------------------------

int zPictFormatter::format(std::string& text, const char* input, int length, int& selStart, int& selEnd) {
  int answer = FMT_DONE;
  if (length > 1 && input[0] != FMT_BACKSPACE) {
    // A pasted or loaded text is typed one character at a time.
    selEnd = selStart;
    for (int i = 0; i < length && input[i]; ++i) {
      answer = format(text, input + i, 1, selStart, selEnd);
      if (answer != FMT_DONE) break;
    }
    return answer;
  }
  if (length > 0) answer = keystroke(text, input[0], length, selStart, selEnd);
  if (answer == FMT_DONE && text.empty()) text = emptyDisplay();
  int n = static_cast<int>(text.size());
  selStart = std::clamp(selStart, 0, n);
  selEnd = std::clamp(selEnd, 0, n);
  return answer;
}

int zPictFormatter::keystroke(std::string& text, char c, int length, int& selStart, int& selEnd) {
  const bool isBack = c == FMT_BACKSPACE;
  if (selStart > selEnd) std::swap(selStart, selEnd);
  if (selStart != selEnd) {
    rememberOld();
    emptyAll();
    fill(text, nextInput(0), true);
    int n = 0;
    for (int i = selStart; i < selEnd; ++i) n += positionAt(i) < 0 || !positions[positionAt(i)]->isLiteral();
    int caret = selStart;
    if (n > 0)
      while (positionAt(caret) >= 0 && positions[positionAt(caret)]->isLiteral()) ++caret;
    if (caret < static_cast<int>(text.size()) && n > 0) {
      deleteSelected(selStart, selEnd);
      text = buildText();
    }
    selStart = selEnd = caret;
    if (isBack) return FMT_DONE;
    return keystroke(text, c, 1, selStart, selEnd);
  }

  const std::string before = text;
  const int beforeCaret = selStart;
  const bool full = static_cast<int>(text.size()) == positionCount();
  const bool compactNotFull = !(style & FMT_PLACEHOLDERS) && !full;
  rememberOld();
  emptyAll();
  if (!fill(text, nextInput(0), true)) return FMT_REFUSED;
  rememberOld();  // the characters as the shown text places them

  int caret = selStart;
  int caretPos = -1;
  bool undo = false;
  if (isBack && length == 1) {
    if (caret == 0) return FMT_REFUSED;
    if (displayMap.empty()) return FMT_DONE;
    int p = caret - 1 < static_cast<int>(displayMap.size()) ? displayMap[caret - 1] : displayMap.back();
    if (compactNotFull)
      while (p >= 0 && !filled(p)) --p;
    else
      while (p >= 0 && positions[p]->isLiteral()) --p;
    if (p < 0) return FMT_DONE;
    // The display index that stands for p.
    for (int i = 0; i < static_cast<int>(displayMap.size()); ++i)
      if (displayMap[i] == p) caret = i;
    caretPos = p;
    undo = !shiftLeft(p);
  } else if (isBack) {
    int p = positionAt(caret);
    if (p < 0 || positions[p]->isLiteral()) return FMT_DONE;
    caretPos = p;
    undo = !shiftLeft(p);
  } else {
    int start;
    int p = positionAt(caret);
    if (p < 0) start = nextInput(displayMap.empty() ? 0 : displayMap.back() + 1);
    else if (positions[p]->isLiteral()) start = nextInput(caret > 0 ? positionAt(caret - 1) + 1 : 0);
    else start = p;
    if (start < 0) return FMT_REFUSED;
    int last = -1;
    if (!fill(std::string(1, c), start, false, &last)) return FMT_REFUSED;
    shiftRight(last);
    caretPos = nextInput(last + 1);
    if (caretPos < 0) caretPos = positionCount();
  }

  if (compactNotFull && undo) {
    rememberOld();
    emptyAll();
    fill(before, nextInput(0), true);
    text = before;
    selStart = selEnd = beforeCaret;
    return FMT_DONE;
  }
  text = buildText();
  selStart = selEnd = caretPos >= positionCount() ? static_cast<int>(text.size()) : displayIndex(caretPos);
  return FMT_DONE;
}

// --- validation and store ----------------------------------------------------

bool zPictFormatter::validate(const std::string& text, int& selStart, int& selEnd) {
  if (text.empty()) return (style & FMT_EMPTY_OK) != 0;
  auto invalidAt = [&](int i) {
    selStart = selEnd = i;
    return false;
  };
  // The positions first hold the text as typing would place it.
  rememberOld();
  emptyAll();
  fill(text, nextInput(0), false);
  rememberOld();
  emptyAll();

  int in = nextInput(std::max(selStart, 0));
  int lit = literalPositions.empty() ? -1 : literalPositions.front();
  int filledCount = 0;
  int remembered = -1;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    char c = text[i];
    auto takesIn = [&] { return in >= 0 && positions[in]->accept(c, true, style); };
    auto takesLit = [&] { return lit >= 0 && positions[lit]->pictureChar == c; };
    int took = -1;
    if (lit < 0) {
      if (takesIn()) took = in;
    } else if (in < 0) {
      if (takesLit()) took = lit;
    } else if (lit < in) {
      if (takesLit()) took = lit;
      else if (takesIn()) took = in;
    } else if (isLiteralChar(c)) {
      if (oldChars[in] == c && takesIn()) {
        took = in;
      } else {
        int q = in;
        while (q < positionCount() && !(positions[q]->isLiteral() && positions[q]->pictureChar == c)) ++q;
        if (q < positionCount()) took = lit = q;
      }
    } else if (takesIn()) {
      took = in;
    } else if (takesLit()) {
      took = lit;
    }
    if (took < 0) return invalidAt(i);
    if (isInput(took)) {
      // Check-only masks keep nothing, so the count keeps the character itself.
      if (c != positions[took]->placeholder() && !positions[took]->charFor(style)) positions[took]->accept(c, false, style);
      if (positions[took]->charFor(style)) {
        ++filledCount;
      } else if ((style & FMT_EMPTY_OK) && (style & FMT_PLACEHOLDERS) && took == 0) {
        if (!(style & FMT_ALL_FILLED)) return true;
        remembered = i;
      } else if (!(style & FMT_EMPTY_OK) && (style & FMT_ALL_FILLED)) {
        return invalidAt(i);
      }
    }
    in = nextInput(took + 1);
    lit = nextLiteral(took + 1);
  }
  if (remembered >= 0) return filledCount > 0 ? invalidAt(remembered) : true;
  int firstEmpty = -1;
  for (int p = 0; p < positionCount() && firstEmpty < 0; ++p)
    if (isInput(p) && !filled(p)) firstEmpty = p;
  if (firstEmpty < 0) return true;
  selStart = selEnd = displayIndex(firstEmpty);
  if (filledCount == 0 && (style & FMT_EMPTY_OK)) return true;
  if (style & FMT_ALL_FILLED) return false;
  return filledCount > 0;
}

bool zPictFormatter::store(std::string& text, std::uint32_t storeStyle) {
  for (int p = 0; p < positionCount(); ++p) oldChars[p] = positions[p]->isLiteral() ? positions[p]->pictureChar : 0;
  emptyAll();
  if (!fill(text, 0, false)) return false;
  std::string out;
  for (const auto& p : positions) {
    if (p->isLiteral()) {
      if (!(storeStyle & FMT_NO_LITERALS)) out += p->pictureChar;
    } else if (char c = p->charFor(style)) {
      out += c;
    }
  }
  text = out;
  return true;
}

int zPictFormatter::firstInputPosition(const std::string&) {
  int p = nextInput(0);
  return p < 0 ? positionCount() : p;
}
