// The section-file format's scanning rules, shared by both readers.
#include "sectfile/sect_frame.h"

#include <cstring>

namespace sect_frame {

bool holdsBracket(const char* line) {
  // The scan stops at the line's end or at '#', so a bracket inside a comment does not count.
  for (const char* p = line; !isEnd(*p) && *p != '#'; ++p)
    if (*p == '[' || *p == ']') return true;
  return false;
}

std::size_t readLine(std::FILE* f, char* buf, std::size_t size) {
  std::size_t n = 0;
  // At most size - 1 characters are stored, which leaves room for the closing NUL.
  while (n < size - 1) {
    int c = std::getc(f);
    if (c == EOF) break;
    // Only CR followed by LF becomes one '\n'. A lone CR is kept as data, and the character peeked
    // after it is pushed back to be read next.
    if (c == '\r') {
      const int next = std::getc(f);
      if (next == '\n')
        c = '\n';
      else if (next != EOF)
        std::ungetc(next, f);
    }
    if (c == '\0') continue;
    buf[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[n] = '\0';
  return n;
}

bool headerName(const char* p, int line, std::string& comp) {
  ++p;  // over '['
  auto word = [&p, &comp]() {
    while (!isEnd(*p) && *p != '#' && !isBlank(*p)) comp += *p++;
  };
  word();
  // After the first word, blanks then '=' let a second word follow, appended with no separator:
  // "[lec = 0]" gives "lec0]", since ']' does not end a word.
  if (isBlank(*p)) {
    while (isBlank(*p)) ++p;
    if (*p == '=') {
      ++p;
      while (isBlank(*p)) ++p;
      word();
    } else if (!isEnd(*p) && *p != '#') {
      std::printf("SectNameFwd: syntax error @ line %d\n", line);
      return false;
    }
  }
  return true;
}

char* findKey(char* data, const char* key, std::size_t maxKey) {
  const std::size_t keyLen = std::strlen(key);
  char* p = data;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '=') ++p;
    if (!*p) break;
    if (*p != '#') {
      char* start = p;
      while (!isEnd(*p) && !isBlank(*p) && *p != '=' && *p != '#') ++p;
      const std::size_t n = static_cast<std::size_t>(p - start);
      // A word that ends the line or runs into '#' is not a key, so a bare word never matches.
      const bool keyWord = !isEnd(*p) && *p != '#';
      if (keyWord && n == keyLen && n <= maxKey && std::memcmp(start, key, n) == 0) {
        while (!isEnd(*p) && *p != '=') ++p;
        // Whatever lies between the key and '=' is skipped: on "x y = 3" the key x answers "3". A
        // matching key with no '=' on its line ends the search with null.
        if (*p != '=') return nullptr;
        ++p;
        while (isBlank(*p)) ++p;
        return p;
      }
    }
    while (*p && *p != '\n') ++p;  // on to the next line
  }
  return nullptr;
}

}  // namespace sect_frame
