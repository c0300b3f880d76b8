// RWCString: the text type of the model records and dialogs, a thin value
// wrapper over std::string with the operations the system's code calls.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

// Each RWCString owns its own std::string, and a null const char* given to it is read as empty
// text.
class RWCString {
 public:
  enum caseCompare { exact, ignoreCase };
  enum stripType { leading = 1, trailing = 2, both = 3 };
  static constexpr std::size_t npos = std::string::npos;

  RWCString() = default;
  RWCString(const char* s) : s_(s ? s : "") {}  // NOLINT: implicit like the original
  RWCString(const char* s, std::size_t n) : s_(s ? std::string(s, n) : std::string()) {}
  RWCString(const std::string& s) : s_(s) {}  // NOLINT
  explicit RWCString(char c) : s_(1, c) {}
  RWCString(char c, std::size_t n) : s_(n, c) {}

  const char* data() const { return s_.c_str(); }
  // The pointer stays valid only while this object lives and its text is not changed.
  operator const char*() const { return s_.c_str(); }  // NOLINT: as callers use it
  const std::string& str() const { return s_; }
  std::size_t length() const { return s_.size(); }
  // True for empty text, including text made from a null pointer.
  bool isNull() const { return s_.empty(); }

  // These pass straight to std::string with no range check; i must be below length().
  char& operator[](std::size_t i) { return s_[i]; }
  char operator[](std::size_t i) const { return s_[i]; }
  char& operator()(std::size_t i) { return s_[i]; }
  char operator()(std::size_t i) const { return s_[i]; }
  // Sub-string of n characters from start, clipped to the text.
  RWCString operator()(std::size_t start, std::size_t n) const {
    // substr clips n to the end, so "Adapter 0"(0, 7) is "Adapter", while a start at or past the
    // end gives empty text instead of the exception substr would throw.
    return start >= s_.size() ? RWCString() : RWCString(s_.substr(start, n));
  }

  RWCString& operator=(const char* s) { s_ = s ? s : ""; return *this; }
  RWCString& operator+=(const RWCString& o) { s_ += o.s_; return *this; }
  RWCString& operator+=(const char* s) { if (s) s_ += s; return *this; }
  RWCString& operator+=(char c) { s_ += c; return *this; }
  RWCString& append(const RWCString& o) { return *this += o; }
  RWCString& append(const char* s, std::size_t n) { s_.append(s, n); return *this; }
  RWCString& prepend(const RWCString& o) { s_.insert(0, o.s_); return *this; }
  // A position past the end appends.
  RWCString& insert(std::size_t pos, const RWCString& o) { s_.insert(std::min(pos, s_.size()), o.s_); return *this; }
  // A position at or past the end leaves the text unchanged, here and in the two-argument form.
  RWCString& remove(std::size_t pos) { if (pos < s_.size()) s_.erase(pos); return *this; }
  RWCString& remove(std::size_t pos, std::size_t n) { if (pos < s_.size()) s_.erase(pos, n); return *this; }
  RWCString& replace(std::size_t pos, std::size_t n, const RWCString& o) {
    // pos equal to length() appends; anything beyond is ignored.
    if (pos <= s_.size()) s_.replace(pos, n, o.s_);
    return *this;
  }
  // Growing pads with blanks, not with NUL characters.
  void resize(std::size_t n) { s_.resize(n, ' '); }

  std::size_t index(const RWCString& pat, std::size_t start = 0, caseCompare cmp = exact) const {
    if (cmp == exact) return s_.find(pat.s_, start);
    // Both sides are lowered copies of the same length, so the position found is also valid in the
    // original text; a start past the end answers npos.
    return lowered().find(pat.lowered(), start);
  }
  std::size_t first(char c) const { return s_.find(c); }
  std::size_t last(char c) const { return s_.rfind(c); }
  bool contains(const RWCString& pat, caseCompare cmp = exact) const { return index(pat, 0, cmp) != npos; }

  int compareTo(const RWCString& o, caseCompare cmp = exact) const {
    int r = cmp == exact ? s_.compare(o.s_) : lowered().compare(o.lowered());
    // The raw compare result is folded to exactly -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  void toLower() { s_ = lowered(); }
  void toUpper() {
    std::transform(s_.begin(), s_.end(), s_.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  }
  // Removes blanks (or c) from the ends the type names.
  RWCString strip(stripType t = trailing, char c = ' ') const {
    std::size_t b = 0, e = s_.size();
    // The stripType values are bit flags, so both (3) runs both loops: "  x  " gives b = 2, e = 3
    // and yields "x".
    if (t & leading) while (b < e && s_[b] == c) ++b;
    if (t & trailing) while (e > b && s_[e - 1] == c) --e;
    return RWCString(s_.substr(b, e - b));
  }
  // std::hash is implementation-defined, so these values can differ between standard libraries.
  unsigned hash() const { return static_cast<unsigned>(std::hash<std::string>{}(s_)); }

  friend bool operator==(const RWCString& a, const RWCString& b) { return a.s_ == b.s_; }
  friend bool operator==(const RWCString& a, const char* b) { return a.s_ == (b ? b : ""); }
  // Exact byte order, so case is significant here, unlike compareTo with ignoreCase.
  friend bool operator<(const RWCString& a, const RWCString& b) { return a.s_ < b.s_; }
  friend RWCString operator+(const RWCString& a, const RWCString& b) { return RWCString(a.s_ + b.s_); }
  friend RWCString operator+(const RWCString& a, const char* b) { return RWCString(a.s_ + (b ? b : "")); }
  friend RWCString operator+(const char* a, const RWCString& b) { return RWCString((a ? a : "") + b.s_); }
  // Without it s + 'c' would be pointer arithmetic through const char*.
  friend RWCString operator+(const RWCString& a, char c) { return RWCString(a.s_ + c); }
  friend std::ostream& operator<<(std::ostream& os, const RWCString& s) { return os << s.s_; }

 private:
  std::string lowered() const {
    std::string r = s_;
    // Going through unsigned char keeps tolower defined for bytes above 127.
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return r;
  }
  std::string s_;
};
