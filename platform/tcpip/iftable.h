// Reading the TCP/IP stack's interface table through the "Tcp" device: the
// query for one interface instance, sending it, and the description text of
// the entry that comes back.
#pragma once
#include <cstdint>
#include <string_view>
#include "platform/tcpip/tcpinfo.h"
#include "platform/win32/types.h"

namespace tcpip {

// The query for interface instance `instance`, context bytes zero.
TCP_REQUEST_QUERY_INFORMATION_EX ifEntryQuery(std::uint32_t instance);

// Fills entry (cleared first) with the instance's interface entry; false
// when the device refuses, as it does past the last instance.
bool queryIfEntry(HANDLE tcp, std::uint32_t instance, IFEntry& entry);

// The description, read no further than its length nor the buffer, and
// ending at a NUL within them.
std::string_view ifDescription(const IFEntry& entry);

}  // namespace tcpip
