// The interface look-up through the TCP/IP stack: the "Tcp" device and the
// walk over its interface table by description.
#include "agents/common/iflookup.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "agents/common/common.h"
#include "platform/tcpip/dosdevice.h"
#include "platform/tcpip/iftable.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"

namespace {
constexpr const char* kTcpName = "Tcp";
constexpr const char* kTcpTarget = "\\Device\\Tcp";
}  // namespace

// The handle is made invalid first, so every failure leaves it so. If "Tcp" is not defined, it is
// defined here; any query error other than ERROR_FILE_NOT_FOUND fails the call.
int get_tcpdevice_handle(HANDLE* handle, DWORD access, bool* defined) {
  *handle = INVALID_HANDLE_VALUE;
  bool definedHere = false;
  char target[80];
  if (QueryDosDeviceA(kTcpName, target, sizeof target) == 0) {
    if (GetLastError() != static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) return -1;
    if (!DefineDosDeviceA(DDD_RAW_TARGET_PATH, kTcpName, kTcpTarget)) return -1;
    definedHere = true;
  }
  std::string path = std::string("\\\\.\\") + kTcpName;
  HANDLE h = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // A failed open removes a name this call defined, so a failure leaves no name behind.
    if (definedHere) remove_tcpdevice_name();
    return -1;
  }
  *handle = h;
  if (defined != nullptr) *defined = definedHere;
  return 1;
}

int remove_tcpdevice_name() {
  // The exact-match flag removes the name only while it still points at kTcpTarget.
  return DefineDosDeviceA(DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE,
                          kTcpName, kTcpTarget)
             ? 1
             : -1;
}

// The value is checked against maxNumber after every digit, so it cannot overflow: in "atm99999…"
// with a maximum of 7, the second digit already gives 99 and the call answers -1.
int parse_ifnumber(std::string_view description, std::size_t nameLength, int maxNumber) {
  if (description.size() < nameLength) return -1;
  std::size_t i = nameLength;
  while (i < description.size() && (description[i] == ' ' || description[i] == '\t')) ++i;
  long value = 0;
  std::size_t digits = 0;
  while (i < description.size() && description[i] >= '0' && description[i] <= '9') {
    value = value * 10 + (description[i] - '0');
    if (value > maxNumber) return -1;
    ++i;
    ++digits;
  }
  if (digits == 0) return -1;
  return static_cast<int>(value);
}

int walk_ifinterfaces(HANDLE tcp, std::span<const IfDescription> names, int* ifinterfaces) {
  // Instances are read in order until one has if_index 1; that entry is counted and matched before
  // the walk returns 1.
  for (std::uint32_t instance = 0;; ++instance) {
    tcpip::IFEntry entry;
    if (!tcpip::queryIfEntry(tcp, instance, entry)) return -1;
    ++*ifinterfaces;
    const std::string_view description = tcpip::ifDescription(entry);
    for (const IfDescription& name : names) {
      // Only the first `compared` characters must match, but the number is read after the full
      // name's length.
      if (description.compare(0, name.compared, name.name, name.compared) != 0 ||
          description.size() < name.compared)
        continue;
      int number = parse_ifnumber(description, std::strlen(name.name), name.maxNumber);
      if (number < 0) {
        LogEventf(4, "%s ignoring interface %u \"%.*s\": no number 0 to %d after %s",
                  agent_current().logPrefix, entry.if_index, static_cast<int>(description.size()),
                  description.data(), name.maxNumber, name.name);
        continue;
      }
      name.record(number, entry);
      // The first description an entry matches records it; the rest are not tried.
      break;
    }
    if (entry.if_index == 1) return 1;
  }
}

std::vector<LinkIf> linksByIfIndex(std::span<const std::int32_t> index, int count) {
  std::vector<LinkIf> links;
  // Reads only links below count, and never past the end of the map.
  const int bound = std::min(count, static_cast<int>(index.size()));
  for (int link = 0; link < bound; ++link)
    if (index[link] > 0) links.push_back({static_cast<UINT>(index[link]), link});
  // The stable sort keeps links that share an ifIndex in link order.
  std::stable_sort(links.begin(), links.end(),
                   [](const LinkIf& a, const LinkIf& b) { return a.ifIndex < b.ifIndex; });
  return links;
}
