// The frame both section-file readers stand on: the applet's library and
// the agents' reader, which may not include each other. It holds what the
// two read alike: the registry of open handles, the line reader, and the
// format's scanning rules (brackets, a section header's name, a key's value).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace sect_frame {

inline bool isEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// True when the line holds '[' or ']' before any comment.
bool holdsBracket(const char* line);

// The next line of f into buf as fgets reads a text-mode file: at most
// size - 1 characters, CR LF read as '\n', a NUL dropped (it would cut the
// text short). Answers its length, 0 at the end.
std::size_t readLine(std::FILE* f, char* buf, std::size_t size);

// The name of the section header whose '[' is at p, appended to comp: its
// first word, and after blanks and "=" a second word. False, with the
// syntax message naming the line, when anything else follows the first word.
bool headerName(const char* p, int line, std::string& comp);

// Where the value of key starts in a section's data (after "=" and blanks),
// or null. The first word of a line is its key; a key longer than maxKey
// never matches; a matching key without "=" answers null.
char* findKey(char* data, const char* key, std::size_t maxKey);

// The open handles of one reader, so that a closed or foreign handle passed
// back is ignored instead of read after release. A handle carries a cookie
// field, Valid while it is registered and Closed after.
template <class Handle, std::int32_t Valid, std::int32_t Closed>
class Handles {
 public:
  void add(Handle* h) {
    h->cookie = Valid;
    std::lock_guard lock(mutex_);
    live_.insert(h);
  }
  void remove(Handle* h) {
    h->cookie = Closed;
    std::lock_guard lock(mutex_);
    live_.erase(h);
  }
  // h when it is open, else null.
  Handle* valid(Handle* h) const {
    if (!h) return nullptr;
    std::lock_guard lock(mutex_);
    return live_.count(h) && h->cookie == Valid ? h : nullptr;
  }
  // Whether any open handle satisfies the test.
  template <class Test>
  bool any(Test test) const {
    std::lock_guard lock(mutex_);
    for (const Handle* h : live_)
      if (test(*h)) return true;
    return false;
  }

 private:
  // The agents' requests and timer callbacks run on two threads.
  mutable std::mutex mutex_;
  std::set<const Handle*> live_;
};

}  // namespace sect_frame
