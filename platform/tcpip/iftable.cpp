// The interface-table query: one IOCTL_TCP_QUERY_INFORMATION_EX per instance.
#include "platform/tcpip/iftable.h"
#include <algorithm>
#include <cstring>
#include "platform/win32/device.h"

namespace tcpip {

// The whole query is zeroed first, so the 16 Context bytes go out as zero.
TCP_REQUEST_QUERY_INFORMATION_EX ifEntryQuery(std::uint32_t instance) {
  TCP_REQUEST_QUERY_INFORMATION_EX query;
  std::memset(&query, 0, sizeof query);
  query.ID.toi_entity.tei_entity = IF_ENTITY;
  query.ID.toi_entity.tei_instance = instance;
  query.ID.toi_class = INFO_CLASS_PROTOCOL;
  query.ID.toi_type = INFO_TYPE_PROVIDER;
  query.ID.toi_id = IF_MIB_STATS_ID;
  return query;
}

// The output buffer is one whole 352-byte entry, because the stack refuses smaller outputs. The
// returned byte count is not checked.
bool queryIfEntry(HANDLE tcp, std::uint32_t instance, IFEntry& entry) {
  std::memset(&entry, 0, sizeof entry);
  TCP_REQUEST_QUERY_INFORMATION_EX query = ifEntryQuery(instance);
  DWORD returned = 0;
  return DeviceIoControl(tcp, IOCTL_TCP_QUERY_INFORMATION_EX, &query, sizeof query, &entry,
                         sizeof entry, &returned, nullptr) != 0;
}

// if_descrlen is clamped to the 260-byte buffer, and the text is cut at the first NUL. For
// example, a length of 10 holding "eth0\0…" gives "eth0". The view points into entry.
std::string_view ifDescription(const IFEntry& entry) {
  std::size_t length = std::min<std::size_t>(entry.if_descrlen, MAX_IFDESCR_LEN);
  std::string_view description(reinterpret_cast<const char*>(entry.if_descr), length);
  if (auto nul = description.find('\0'); nul != std::string_view::npos)
    description = description.substr(0, nul);
  return description;
}

}  // namespace tcpip
