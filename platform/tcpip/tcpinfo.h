// The TCP/IP stack's interface table as the "Tcp" device answers it: one
// IOCTL_TCP_QUERY_INFORMATION_EX request per interface instance, a 36-byte
// query in, one interface entry (352 bytes) out. Shared by the stack's
// server (the simulator) and its readers (the agents).
#pragma once
#include <cstddef>
#include <cstdint>

namespace tcpip {

// Device control code of the query (device type 0x12, function 0, buffered,
// any access).
constexpr std::uint32_t IOCTL_TCP_QUERY_INFORMATION_EX = 0x120003;

constexpr std::uint32_t IF_ENTITY = 0x200;
constexpr std::uint32_t INFO_CLASS_PROTOCOL = 0x200;
constexpr std::uint32_t INFO_TYPE_PROVIDER = 0x100;
constexpr std::uint32_t IF_MIB_STATS_ID = 1;

#pragma pack(push, 1)
struct TDIEntityID {
  std::uint32_t tei_entity;    // IF_ENTITY
  std::uint32_t tei_instance;  // interface instance, from 0
};

struct TDIObjectID {
  TDIEntityID toi_entity;
  std::uint32_t toi_class;  // INFO_CLASS_PROTOCOL
  std::uint32_t toi_type;   // INFO_TYPE_PROVIDER
  std::uint32_t toi_id;     // IF_MIB_STATS_ID
};

// The query; the context bytes are sent as zero.
struct TCP_REQUEST_QUERY_INFORMATION_EX {
  TDIObjectID ID;
  std::uint8_t Context[16];
};

constexpr std::size_t MAX_IFDESCR_LEN = 260;

// One interface entry. if_descrlen counts the bytes of if_descr that hold
// the description; the text need not be NUL-terminated within that length.
struct IFEntry {
  std::uint32_t if_index;
  std::uint32_t if_type;
  std::uint32_t if_mtu;
  std::uint32_t if_speed;
  std::uint32_t if_physaddrlen;
  std::uint8_t if_physaddr[8];
  std::uint32_t if_adminstatus;  // 1 up, 2 down, 3 testing
  std::uint32_t if_operstatus;
  std::uint32_t if_lastchange;
  std::uint32_t if_inoctets;
  std::uint32_t if_inucastpkts;
  std::uint32_t if_innucastpkts;
  std::uint32_t if_indiscards;
  std::uint32_t if_inerrors;
  std::uint32_t if_inunknownprotos;
  std::uint32_t if_outoctets;
  std::uint32_t if_outucastpkts;
  std::uint32_t if_outnucastpkts;
  std::uint32_t if_outdiscards;
  std::uint32_t if_outerrors;
  std::uint32_t if_outqlen;
  std::uint32_t if_descrlen;
  std::uint8_t if_descr[MAX_IFDESCR_LEN];
};
#pragma pack(pop)

static_assert(sizeof(TDIEntityID) == 8);
static_assert(sizeof(TDIObjectID) == 20);
static_assert(sizeof(TCP_REQUEST_QUERY_INFORMATION_EX) == 36);
static_assert(offsetof(TCP_REQUEST_QUERY_INFORMATION_EX, Context) == 20);
static_assert(offsetof(IFEntry, if_physaddr) == 20);
static_assert(offsetof(IFEntry, if_adminstatus) == 28);
static_assert(offsetof(IFEntry, if_descrlen) == 88);
static_assert(offsetof(IFEntry, if_descr) == 92);
static_assert(sizeof(IFEntry) == 352);

// The reply size a reader asks for: one whole entry.
constexpr std::uint32_t IF_ENTRY_REPLY_SIZE = sizeof(IFEntry);

// How the stack answers, which readers rely on:
// - instances 0, 1, 2 ... name the interfaces; a query for an instance past
//   the last one fails (DeviceIoControl answers FALSE);
// - the loopback interface has if_index 1 and is the last instance, so a
//   reader that stops after the entry with if_index 1 has seen them all;
// - a query whose entity, class, type or id differ from the constants above,
//   whose input is not the 36-byte query or whose output is smaller than an
//   entry fails.

}  // namespace tcpip
