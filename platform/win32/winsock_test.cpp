// inet_addr's BSD forms, the empty text of unused address slots, and the
// malformed texts that must answer INADDR_NONE.
#include <gtest/gtest.h>

// Before the C library's header, which an optimised build gives an htonl macro.
#include "platform/win32/winsock.h"

#include <arpa/inet.h>

namespace {
TEST(InetAddr, FormsTable) {
  struct Case {
    const char* text;
    DWORD host;  // expected, first octet in the most significant byte
  };
  const Case cases[] = {
      {"192.168.1.10", 0xC0A8010Au},
      {"", 0},  // unused ATMARP server slot
      {"0.0.0.0", 0},
      {"10.1", 0x0A000001u},
      {"10.1.258", 0x0A010102u},
      {"3232235786", 0xC0A8010Au},
      {"0xC0.0250.1.012", 0xC0A8010Au},  // hex and octal parts
      {"255.255.255.255", 0xFFFFFFFFu},
      {"1.2.3.4 ", 0x01020304u},
      {"256.1.1.1", win32::INADDR_NONE_},
      {"1.2.3.4.5", win32::INADDR_NONE_},
      {"1.2.3.", win32::INADDR_NONE_},
      {"1..2", win32::INADDR_NONE_},
      {"08.1.1.1", win32::INADDR_NONE_},
      {"1.2.3.4x", win32::INADDR_NONE_},
      {"10.16777216", win32::INADDR_NONE_},
      {"4294967296", win32::INADDR_NONE_},
      {"0x", win32::INADDR_NONE_},
      {" 1.2.3.4", win32::INADDR_NONE_},
  };
  for (const auto& c : cases) EXPECT_EQ(ntohl(win32::inet_addr(c.text)), c.host) << '"' << c.text << '"';
}

TEST(InetAddr, HtonlMatchesTheHost) {
  // Parenthesised, past the C library's htonl macro.
  EXPECT_EQ((win32::htonl)(0x01020304u), ::htonl(0x01020304u));
  EXPECT_EQ((win32::htonl)(win32::inet_addr("1.2.3.4")), 0x01020304u);
}
}  // namespace
