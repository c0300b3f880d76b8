// The number formatter: a number format ("####", "#,###.##", "$+0.00")
// parsed into digit, separator and decimal-point positions, and the typing,
// validation and storing rules of a number field. GUI-free.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "applet/widgets/fields/formatter.h"
#include "applet/widgets/fields/intl.h"

class zNumFormatter : public zFormatter {
 public:
  static constexpr int kMaxPositions = 256;
  struct Position {
    enum Kind { DIGIT, NOT_DIGIT, THOUSANDS, POINT } kind;
    char lo = '0', hi = '9';  // DIGIT: the class; NOT_DIGIT: lo is the digit refused
    char fill = ' ';
  };

  // settings: null means the shared settings; a given one is owned.
  zNumFormatter(std::uint32_t style, const std::string& format, std::unique_ptr<zIntlContext> settings = nullptr);

  int format(std::string& text, const char* input, int length, int& selStart, int& selEnd) override;
  bool validate(const std::string& text, int& selStart, int& selEnd) override;
  bool store(std::string& text, std::uint32_t style) override;
  int firstInputPosition(const std::string& text) override;

  std::string emptyDisplay() const;

  std::vector<Position> positions;
  int editMode = 3;
  char leadFill = 0, trailFill = 0;
  char decimalChar = '.', thousandChar = ',';
  int pointIndex = 0, intDigits = 0, fracDigits = 0;
  bool typed = false, hasPoint = false, currency = false, fillGroup = false, signsShown = false;
  bool negative = false, minusAllowed = false, plusShown = false;

 private:
  // A number taken apart: integer and fraction digits (any characters the
  // user put there), and the caret as an index into int + "." + frac.
  struct Parts {
    std::string ip, fp;
    int caret = 0, selEnd = 0;
    std::vector<int> ipAt, fpAt;  // where each digit stood in the text
    bool sawPoint = false;
  };
  const zIntlContext& intl() const { return own_ ? *own_ : zIntlContext::shared(); }
  const std::string& symbol() const;
  void parse(const std::string& format);
  Parts unformat(const std::string& text, int selStart, int selEnd, bool forValidation) const;
  std::string render(const Parts& parts, int& caret) const;
  std::string decorate(const std::string& number, int& caret) const;
  bool fits(char c, const Position& p) const;

  std::unique_ptr<zIntlContext> own_;
};
