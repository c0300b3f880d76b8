// The address helpers of Windows Sockets: inet_addr with the BSD dotted
// forms and htonl.
#include "platform/win32/winsock.h"

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace {
// One part: decimal, octal after a leading 0, hex after 0x; nullptr on a
// malformed part or one above 32 bits.
const char* readPart(const char* p, std::uint64_t& value) {
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return nullptr;
  } else if (p[0] == '0') {
    base = 8;
  }
  if (!std::isxdigit(static_cast<unsigned char>(*p))) return nullptr;
  value = 0;
  for (; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
    int d = std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : std::tolower(*p) - 'a' + 10;
    if (d >= base) return nullptr;
    value = value * base + d;
    if (value > 0xFFFFFFFFull) return nullptr;
  }
  return p;
}
}  // namespace

namespace win32 {
DWORD htonl(DWORD host) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(host);
  return host;
}

DWORD inet_addr(const char* text) {
  if (!text) return INADDR_NONE_;
  if (*text == '\0') return 0;  // an unused address slot goes out as 0
  std::uint64_t parts[4];
  int count = 0;
  const char* p = text;
  for (;;) {
    if (count == 4) return INADDR_NONE_;
    p = readPart(p, parts[count]);
    if (!p) return INADDR_NONE_;
    ++count;
    if (*p != '.') break;
    ++p;
  }
  while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
  if (*p != '\0') return INADDR_NONE_;
  // The last part fills the bytes the earlier ones leave.
  static constexpr std::uint64_t kLastMax[] = {0xFFFFFFFFu, 0xFFFFFFu, 0xFFFFu, 0xFFu};
  if (parts[count - 1] > kLastMax[count - 1]) return INADDR_NONE_;
  std::uint32_t host = static_cast<std::uint32_t>(parts[count - 1]);
  for (int i = 0; i < count - 1; ++i) {
    if (parts[i] > 0xFF) return INADDR_NONE_;
    host |= static_cast<std::uint32_t>(parts[i]) << (24 - 8 * i);
  }
  return htonl(host);
}
}  // namespace win32
