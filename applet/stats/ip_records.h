// The classical-IP replies the statistics page reads: the client state, the
// statistics block and one ATMARP table row. Packed, little-endian, offsets
// from the first body or row byte, as the driver lays them out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "applet/driver/dai_records.h"

#pragma pack(push, 1)

struct ip_state_reply {  // GET_IP_STATE
  std::uint32_t state;
  std::uint32_t reserved[2];
  std::uint32_t server_up;  // read while the state is 1
};
static_assert(sizeof(ip_state_reply) == IP_STATE_SIZE && offsetof(ip_state_reply, server_up) == 12);

struct ip_stats_reply {  // GET_IP_STATS: 40 counters, of which the page sums some
  std::uint32_t words[IP_STATS_SIZE / 4];
};
static_assert(sizeof(ip_stats_reply) == IP_STATS_SIZE);

struct ip_arp_row {  // GET_IP_TBL
  std::uint16_t state;
  std::uint16_t pad2;
  std::uint32_t kind;  // 1 switched, with a remote address
  std::uint8_t pad8[4];
  std::uint16_t vci;
  std::uint8_t pad14[6];
  std::uint32_t tx_pkts;
  std::uint32_t rx_pkts;
  std::uint8_t pad28[2];
  std::uint8_t ip[4];
  std::uint8_t atm[20];
  std::uint8_t pad54[2];
};
static_assert(sizeof(ip_arp_row) == IP_TBL_ROW);
static_assert(offsetof(ip_arp_row, kind) == 4 && offsetof(ip_arp_row, vci) == 12 &&
              offsetof(ip_arp_row, tx_pkts) == 20 && offsetof(ip_arp_row, rx_pkts) == 24 &&
              offsetof(ip_arp_row, ip) == 30 && offsetof(ip_arp_row, atm) == 34);

#pragma pack(pop)
