// RWLocale: number texts in the notation of the current locale. The locale is
// the process's one snapshot of decimal point and thousands separator (the
// Windows "intl" profile plays it); stringToNum accepts only a whole number
// text and leaves the result untouched when it fails.
#pragma once
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include "platform/rw/cstring.h"

class RWLocale {
 public:
  RWLocale(char decimalPoint = '.', char thousandsSep = ',')
      : decimal_(decimalPoint), thousands_(thousandsSep) {}

  // The locale the system's code parses with; replaceable (tests, "intl").
  static const RWLocale& global() { return current(); }
  static void setGlobal(const RWLocale& loc) { current() = loc; }

  char decimalPoint() const { return decimal_; }
  char thousandsSeparator() const { return thousands_; }

  bool stringToNum(const RWCString& text, double* out) const {
    std::string plain;
    if (!normalise(text.str(), true, plain)) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(plain.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    *out = v;
    return true;
  }
  bool stringToNum(const RWCString& text, long* out) const {
    std::string plain;
    if (!normalise(text.str(), false, plain)) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(plain.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < std::numeric_limits<long>::min() ||
        v > std::numeric_limits<long>::max())
      return false;
    *out = static_cast<long>(v);
    return true;
  }
  bool stringToNum(const RWCString& text, unsigned long* out) const {
    long v = 0;
    if (!stringToNum(text, &v) || v < 0) return false;
    *out = static_cast<unsigned long>(v);
    return true;
  }

  RWCString asString(long v) const { return RWCString(std::to_string(v)); }
  RWCString asString(double v, int precision = 6) const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", precision, v);
    std::string s = buf;
    if (auto dot = s.find('.'); dot != std::string::npos) s[dot] = decimal_;
    return RWCString(s);
  }

 private:
  static RWLocale& current() {
    static RWLocale loc;
    return loc;
  }
  // Rewrites a locale text into the C form strtod reads: blanks at the ends
  // are dropped, thousands separators must group digits by three before the
  // decimal point, and at least one digit must be there.
  bool normalise(const std::string& in, bool allowFraction, std::string& out) const {
    std::size_t b = in.find_first_not_of(" \t"), e = in.find_last_not_of(" \t");
    if (b == std::string::npos) return false;
    std::string s = in.substr(b, e - b + 1);
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') out += s[i++];
    int digits = 0, group = -1;  // group: digits since the last separator, -1 before any
    bool seenSep = false;
    for (; i < s.size() && s[i] != decimal_; ++i) {
      char c = s[i];
      if (c >= '0' && c <= '9') {
        out += c;
        ++digits;
        if (group >= 0) ++group;
      } else if (c == thousands_ && digits > 0 && (group < 0 ? digits <= 3 : group == 3)) {
        group = 0;
        seenSep = true;
      } else {
        return false;
      }
    }
    if (seenSep && group != 3) return false;
    if (i < s.size()) {  // at the decimal point
      if (!allowFraction) return false;
      out += '.';
      for (++i; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out += s[i];
        ++digits;
      }
    }
    return digits > 0;
  }

  char decimal_;
  char thousands_;
};
