// The Windows Sockets address helpers the system calls. inet_addr answers the
// address in network byte order; the BSD forms (a, a.b, a.b.c, a.b.c.d, each
// part decimal, octal or hex) are accepted; an empty text answers 0, as the
// Windows NT helper did (unused ATMARP server slots go out as 0); a malformed
// text answers INADDR_NONE.
#pragma once
// glibc's <netinet/in.h> makes htonl and its kin macros when optimising,
// which would rename win32::htonl wherever the header came first. It is
// included here once (its guard keeps it from coming back) and the macros
// are dropped: the C library's functions of the same names remain.
#include <netinet/in.h>
#undef htonl
#undef ntohl
#undef htons
#undef ntohs

#include "platform/win32/types.h"

namespace win32 {
constexpr DWORD INADDR_NONE_ = 0xFFFFFFFFu;
DWORD inet_addr(const char* text);
DWORD htonl(DWORD host);
}  // namespace win32
