// The look-up of the adapter's network interfaces in the TCP/IP stack's
// interface table: opening the "Tcp" device, and one walk over the table
// that records the interfaces whose descriptions name a link or a client.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>
#include "platform/tcpip/tcpinfo.h"
#include "platform/win32/types.h"

// The descriptions the adapter's interfaces carry, each followed by a number.
inline constexpr const char* IFDESCR_SONETLINE = "Sonetline";  // link
inline constexpr const char* IFDESCR_SONETPATH = "Sonetpath";  // link
inline constexpr const char* IFDESCR_ATM = "atm";              // link
inline constexpr const char* IFDESCR_LEC = "Corventine ATM client";  // LEC index

// One description a walk looks for: the full name, how many of its leading
// characters are compared, the highest number accepted, and what to do with
// an entry found (its number and the entry).
struct IfDescription {
  const char* name;
  std::size_t compared;
  int maxNumber;
  std::function<void(int number, const tcpip::IFEntry& entry)> record;
};

// Opens the TCP/IP device with the access given (GENERIC_READ, or with
// GENERIC_WRITE), defining the DOS name "Tcp" first when it is missing.
// Answers 1 and the handle, or -1. *defined tells whether this call defined
// the name (the caller may remove it with remove_tcpdevice_name).
int get_tcpdevice_handle(HANDLE* handle, DWORD access, bool* defined = nullptr);
int remove_tcpdevice_name();

// Reads the number after a description's full name: blanks skipped, at least
// one digit, no more than the description's length, 0 to maxNumber. Answers
// the number, or -1 when the entry is to be ignored.
int parse_ifnumber(std::string_view description, std::size_t nameLength, int maxNumber);

// Walks instances 0, 1, ... until the entry with if_index 1 (success, 1) or a
// failing query (-1). Counts each entry in *ifinterfaces and hands those that
// match a description, with a valid number, to its record function; a
// matching entry with a missing or out-of-range number is logged and ignored.
int walk_ifinterfaces(HANDLE tcp, std::span<const IfDescription> names, int* ifinterfaces);

// A link with an interface, and that interface's ifIndex.
struct LinkIf {
  UINT ifIndex;
  int link;
};
// The links of an ifIndex map (one entry per link, -1 for none) that have an
// interface, in ascending ifIndex order: the order of the tables' instances.
// Only links below count are read, and never past the map's end.
std::vector<LinkIf> linksByIfIndex(std::span<const std::int32_t> index, int count);
