// The picture formatter: a picture string ("[0-9](3)'.'[0-9](3)", "99'.'99")
// parsed into input and literal positions, and the typing, deletion,
// validation and storing rules of a field governed by it. GUI-free.
#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "applet/widgets/fields/formatter.h"

// One position of a picture.
class zPictStrEl {
 public:
  // kind is a bit mask, and isLiteral tests only the LITERAL bit, so any kind that carries that
  // bit counts as a literal.
  enum : int { LITERAL = 1, INPUT = 2 };
  zPictStrEl(int kind, char pictureChar) : kind(kind), pictureChar(pictureChar) {}
  virtual ~zPictStrEl() = default;
  // Each override copies itself through make_unique of its own type, so a copy keeps the
  // position's dynamic type and its current character.
  virtual std::unique_ptr<zPictStrEl> clone() const = 0;
  // Whether the position takes c; a taken character is kept unless checkOnly.
  virtual bool accept(char c, bool checkOnly, std::uint32_t style) = 0;
  virtual char charFor(std::uint32_t style) const = 0;  // 0 when none
  virtual void clear() {}
  // The base gives 0, a set gives '_' and a mask gives its hold character; the tests show '_' in
  // each empty IP group under FMT_PLACEHOLDERS.
  virtual char placeholder() const { return 0; }
  bool isLiteral() const { return kind & LITERAL; }

  int kind;
  char pictureChar;
};

class zPictStrMaskEl : public zPictStrEl {
 public:
  explicit zPictStrMaskEl(char mask);
  std::unique_ptr<zPictStrEl> clone() const override { return std::make_unique<zPictStrMaskEl>(*this); }
  // In the tests, '9' takes only digits, 'A' takes letters and space, 'N' takes letters and
  // digits, '!' upper-cases, and 'X' follows FMT_UPPER or FMT_LOWER, with FMT_UPPER winning when
  // both are set.
  bool accept(char c, bool checkOnly, std::uint32_t style) override;
  char charFor(std::uint32_t) const override { return current; }
  void clear() override { current = 0; }
  char placeholder() const override { return hold; }

  // The character the position took, 0 while it is empty; clear returns it to 0.
  char current = 0;
  char hold;
};

class zPictStrSetEl : public zPictStrEl {
 public:
  zPictStrSetEl() : zPictStrEl(INPUT, '[') {}
  std::unique_ptr<zPictStrEl> clone() const override { return std::make_unique<zPictStrSetEl>(*this); }
  bool accept(char c, bool checkOnly, std::uint32_t style) override;
  char charFor(std::uint32_t) const override { return current; }
  void clear() override { current = 0; }
  char placeholder() const override { return '_'; }

  // The characters the set takes, one bit per character; complement inverts the test, so "[!0-9]"
  // refuses '5' and takes 'x'.
  std::bitset<256> set;
  bool complement = false;
  char current = 0;
};

class zPictStrLiteral : public zPictStrEl {
 public:
  explicit zPictStrLiteral(char c) : zPictStrEl(LITERAL, c) {}
  std::unique_ptr<zPictStrEl> clone() const override { return std::make_unique<zPictStrLiteral>(*this); }
  // checkOnly and style are ignored: a literal takes only its own picture character and stores
  // nothing.
  bool accept(char c, bool, std::uint32_t) override { return c == pictureChar; }
  char charFor(std::uint32_t) const override { return pictureChar; }
};

class zPictFormatter : public zFormatter {
 public:
  // parse stops at this many positions, so "9(300)" yields 256; oldChars is sized to match, one
  // byte per position.
  static constexpr int kMaxPositions = 256;
  // Quoted literal characters beyond this count are dropped, so a 26-letter literal yields 20
  // positions.
  static constexpr int kMaxLiterals = 20;

  zPictFormatter(std::uint32_t style, const std::string& picture);

  // The tests show FMT_DONE on success and FMT_REFUSED when typing stops at a refused character;
  // text and the selection are rewritten in place, and an empty input renders the empty display.
  int format(std::string& text, const char* input, int length, int& selStart, int& selEnd) override;
  // On failure, selStart is moved to the place that fails, such as 9 for the empty fourth pair in
  // "00:60:8c:::".
  bool validate(const std::string& text, int& selStart, int& selEnd) override;
  // Drops placeholders, and literals too under FMT_NO_LITERALS; on text that the picture cannot
  // take it returns false and leaves text unchanged.
  bool store(std::string& text, std::uint32_t style) override;
  int firstInputPosition(const std::string& text) override;

  int positionCount() const { return static_cast<int>(positions.size()); }
  // The text of all positions with nothing filled: placeholders (when shown)
  // and literals.
  std::string emptyDisplay() const;

  std::string picture;
  std::vector<std::unique_ptr<zPictStrEl>> positions;
  char oldChars[kMaxPositions] = {};
  // Links text indices to positions, because under FMT_NO_LITERALS empty inputs take no character:
  // the five positions of "99'.'99" show as "05.0".
  std::vector<int> displayMap;
  std::vector<int> literalPositions;

 private:
  void parse();
  std::size_t parseSet(std::size_t i);
  std::size_t parseLiteral(std::size_t i);
  std::size_t parseRepeat(std::size_t i, bool repeatable);

  int literalCount() const;
  bool isInput(int p) const { return !positions[p]->isLiteral(); }
  bool filled(int p) const { return isInput(p) && positions[p]->charFor(style) != 0; }
  int nextInput(int from) const;  // at or after from; -1 when none
  int nextLiteral(int from) const;
  bool isLiteralChar(char c) const;
  void emptyAll();
  void rememberOld();
  bool fill(const std::string& text, int start, bool record, int* last = nullptr);
  std::string buildText() const;
  int displayIndex(int pos) const;
  int positionAt(int index) const;  // through the display map; -1 beyond it
  void deleteSelected(int from, int to);
  // In the tests, deletion pulls later characters left across literals, and typing into a full
  // field pushes them right and drops the last one.
  bool shiftLeft(int from);
  void shiftRight(int receiver);
  int typeOne(std::string& text, char c, int& caret);
  int deleteAt(std::string& text, int& caret, bool& shiftStopped);
  int keystroke(std::string& text, char c, int length, int& selStart, int& selEnd);
};
