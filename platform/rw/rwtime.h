// RWTime: a moment in local time and its text forms for time stamps
// (strftime formats).
#pragma once
#include <ctime>
#include <string>
#include "platform/rw/cstring.h"

class RWTime {
 public:
  RWTime() : t_(std::time(nullptr)) {}
  explicit RWTime(std::time_t t) : t_(t) {}
  std::time_t seconds() const { return t_; }
  // The local time in a strftime format, "%c" unless given.
  RWCString asString(const char* format = "%c") const {
    std::tm tm{};
    localtime_r(&t_, &tm);
    char buf[128];
    std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return RWCString(buf, n);
  }
  friend bool operator==(const RWTime& a, const RWTime& b) { return a.t_ == b.t_; }
  friend bool operator<(const RWTime& a, const RWTime& b) { return a.t_ < b.t_; }

 private:
  std::time_t t_;
};
