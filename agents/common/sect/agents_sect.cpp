// The agents' section-file reader. Scanning and key rules are the applet
// library's; values are the run of printable characters after "=", and a
// section whose data cannot be read whole still answers what was read.
#include "agents/common/sect/agents_sect.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "platform/win32/machine.h"
#include "sectfile/sect_frame.h"

namespace agents_sect {
namespace {
constexpr std::int32_t kCookieValid = 0x41534354;   // "ASCT"
constexpr std::int32_t kCookieClosed = 0x44454144;  // "DEAD"
constexpr const char* kWriteFile = "Sect10";

sect_frame::Handles<sect_buf_s, kCookieValid, kCookieClosed> handles;

sect_buf_s* ValidHandle(sect_buf_s* h) { return handles.valid(h); }

using sect_frame::holdsBracket;
using sect_frame::isBlank;
using sect_frame::isEnd;

// The next line (at most 127 characters, CR LF read as '\n') into lbuf,
// copied to the write file when there is one.
int ReadSectLine(sect_buf_s* h) {
  const std::size_t n = sect_frame::readLine(h->rfd, h->lbuf, SECT_LINE_SIZE);
  if (n) ++h->line;
  if (n && h->wfd) {
    for (const char* p = h->lbuf; *p; ++p) {
      if (*p == '\n') std::fputc('\r', h->wfd);
      std::fputc(*p, h->wfd);
    }
  }
  return static_cast<int>(n);
}

void SectNameFwd(sect_buf_s* h, const char* p) {
  const std::size_t old = std::strlen(h->name);
  std::string comp = "/";
  if (!sect_frame::headerName(p, h->line, comp)) return;
  if (old + comp.size() >= SECT_PATH_SIZE) {
    std::printf("SectNameFwd: Section Name Exceeds Buffer\n");
    return;
  }
  std::memcpy(h->name + old, comp.c_str(), comp.size() + 1);
  ++h->nest;
}

// Back at depth 0 the path is empty (the applet's copy says "/").
void SectNameRev(sect_buf_s* h) {
  if (char* slash = std::strrchr(h->name, '/')) *slash = '\0';
  --h->nest;
}

bool trackLine(sect_buf_s* h, const char* wanted) {
  for (const char* p = h->lbuf; !isEnd(*p) && *p != '#'; ++p) {
    if (*p == '[')
      SectNameFwd(h, p);
    else if (*p == ']')
      SectNameRev(h);
    else
      continue;
    if (std::strcmp(h->name, wanted) == 0) return true;
  }
  return false;
}

// Reads the section's lines up to the first line holding a bracket; on
// overflow or at the end of the file keeps what fitted.
void ReadSectData(sect_buf_s* h) {
  std::size_t len = 0;
  h->data[0] = '\0';
  while (std::size_t n = static_cast<std::size_t>(ReadSectLine(h))) {
    if (len + n >= SECT_DATA_SIZE) {
      std::printf("ReadSectData: Buffer Exceeded\n");
      return;
    }
    std::memcpy(h->data + len, h->lbuf, n + 1);
    len += n;
    if (holdsBracket(h->lbuf)) return;
  }
}

char* FindKey(sect_buf_s* h, const char* key) { return sect_frame::findKey(h->data, key, SECT_DATA_SIZE); }

bool isValueChar(char c) { return c >= '!' && c <= 'z'; }

int toxdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return std::tolower(static_cast<unsigned char>(c)) - 87;
}

std::int32_t decimalOf(const char* text) {
  const char* p = text;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  std::int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (v < (std::int64_t{1} << 40)) v = v * 10 + (*p - '0');
  return static_cast<std::int32_t>(negative ? -v : v);
}

// a.b.c.d with at most three digits and at most 255 a part; a missing part is 0.
bool dottedAddress(const char* text, std::uint32_t& out) {
  std::uint32_t v = 0;
  const char* p = text;
  for (int part = 0; part < 4; ++part) {
    int digits = 0;
    std::uint32_t octet = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) octet = octet * 10 + static_cast<std::uint32_t>(*p - '0');
    if (digits > 3 || octet > 255) return false;
    v = v << 8 | octet;
    if (*p == '.') ++p;
  }
  out = v;
  return true;
}
}  // namespace

sect_buf_s* OpenSection(const char* file, const char* section, int flags) {
  if (!file || !section || std::strlen(file) >= SECT_PATH_SIZE) return nullptr;
  auto owned = std::make_unique<sect_buf_s>();
  std::memset(owned.get(), 0, sizeof(sect_buf_s));
  sect_buf_s* h = owned.release();
  h->rflg = flags;
  std::strcpy(h->rfn, file);
  handles.add(h);
  h->rfd = win32::openFile(file, "rb");
  if (h->rfd && (flags & SECT_WRITEFILE)) {
    std::strcpy(h->wfn, kWriteFile);
    DeleteFileA(h->wfn);
    h->wfd = win32::openFile(h->wfn, "wbx");
  }
  if (h->rfd && (!(flags & SECT_WRITEFILE) || h->wfd)) {
    while (ReadSectLine(h)) {
      if (trackLine(h, section)) {
        ReadSectData(h);
        return h;
      }
    }
  }
  CloseSection(h);
  return nullptr;
}

void CloseSection(sect_buf_s* handle) {
  sect_buf_s* h = ValidHandle(handle);
  if (!h) return;
  if (h->rfd) std::fclose(h->rfd);
  if (h->wfd) std::fclose(h->wfd);
  handles.remove(h);
  std::unique_ptr<sect_buf_s> owned(h);  // frees it
}

int ReadKey(sect_buf_s* handle, const char* key, void* out, int type, int len) {
  sect_buf_s* h = ValidHandle(handle);
  if (!h || !key || type < T_INT || type > T_IPADDR) return -1;
  const char* v = FindKey(h, key);
  if (!v) return -1;
  char value[SECT_VALUE_SIZE] = {};
  std::size_t n = 0;
  while (n < SECT_VALUE_SIZE - 1 && isValueChar(v[n])) {
    value[n] = v[n];
    ++n;
  }
  if (n == 0) return 0;  // an empty value stores nothing

  switch (type) {
    case T_INT:
    case T_LONG: {
      const std::int32_t i = decimalOf(value);
      std::memcpy(out, &i, sizeof i);
      return 0;
    }
    case T_HEX: {
      auto* o = static_cast<std::uint8_t*>(out);
      for (int i = 0; i < len && std::isxdigit(static_cast<unsigned char>(value[2 * i])) &&
                      std::isxdigit(static_cast<unsigned char>(value[2 * i + 1]));
           ++i)
        o[i] = static_cast<std::uint8_t>(toxdigit(value[2 * i]) * 16 + toxdigit(value[2 * i + 1]));
      return 0;
    }
    case T_STRING: {
      if (len <= 0) return 0;
      // The value buffer is zero beyond the value; the field keeps its terminator.
      const std::size_t size = static_cast<std::size_t>(len);
      const std::size_t copy = n < size - 1 ? n : size - 1;
      char* o = static_cast<char*>(out);
      std::memcpy(o, value, copy);
      std::memset(o + copy, 0, size - copy);
      return 0;
    }
    case T_IPADDR: {
      std::uint32_t a = 0;
      if (!dottedAddress(value, a)) return -1;
      std::memcpy(out, &a, sizeof a);
      return 0;
    }
  }
  return -1;
}

int WriteKey(sect_buf_s* handle, const char* key, const char* value) {
  sect_buf_s* h = ValidHandle(handle);
  if (!h || !key || !value || std::strpbrk(value, "[]#\r\n")) return -1;
  char* v = FindKey(h, key);
  if (!v) return -1;
  const std::string data = h->data;
  const std::size_t start = static_cast<std::size_t>(v - h->data);
  std::size_t end = start;
  while (end < data.size() && isValueChar(data[end])) ++end;
  const std::string text = data.substr(0, start) + value + data.substr(end);
  if (text.size() >= SECT_DATA_SIZE) return -1;
  std::memcpy(h->data, text.c_str(), text.size() + 1);
  ++h->wflg;
  return 0;
}
}  // namespace agents_sect
