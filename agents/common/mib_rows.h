// The shorthands an agent's table of MIB rows is written with: P for one
// index sub-identifier of a row name, the value types and the access codes.
// Only the table sections of the agents' sources use them
// (using namespace mib_rows), so the short names reach nothing else.
#pragma once
#include <cstdint>

#include "agents/common/common.h"

namespace mib_rows {
constexpr UINT P = INDEX_PLACEHOLDER;
constexpr std::uint8_t INT = ASN_INTEGER;
constexpr std::uint8_t STR = ASN_OCTETSTRING;
constexpr std::uint8_t GAUGE = ASN_RFC1155_GAUGE;
constexpr std::uint8_t CNT = ASN_RFC1155_COUNTER;
constexpr std::uint16_t NA = ACL_NONE;
constexpr std::uint16_t RO = ACL_READONLY;
constexpr std::uint16_t RW = ACL_READWRITE;
}  // namespace mib_rows
