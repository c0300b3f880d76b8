// Named settings from the environment (settings.h).
#include "platform/win32/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

int win32::setting(const Setting& s) {
  const char* text = std::getenv(s.name);
  if (text == nullptr || *text == '\0') return s.value;
  // errno is cleared first because strtol reports overflow only through ERANGE. The *end check
  // makes the whole text digits: "5s" or "5 " falls back to the default, and so does a number
  // outside least..most.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (errno == 0 && *end == '\0' && v >= s.least && v <= s.most) return static_cast<int>(v);
  static std::mutex mutex;
  static std::set<std::string> told;
  std::lock_guard lock(mutex);
  // The told set, shared by every thread under the mutex, prints only the first bad value for each
  // setting name. Later calls return the default without a message.
  if (told.insert(s.name).second)
    std::fprintf(stderr, "%s=%s is not a whole number from %d to %d; %d is used\n", s.name, text, s.least,
                 s.most, s.value);
  return s.value;
}
