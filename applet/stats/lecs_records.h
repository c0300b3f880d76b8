// The LAN Emulation Configuration Server replies the statistics page reads:
// the server state and its statistics block. Packed, little-endian,
// offsets from the first body byte, as the driver lays them out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "applet/driver/dai_records.h"

#pragma pack(push, 1)

struct lecs_state_reply {  // GET_LECS_STATE
  std::uint32_t state;
  std::uint32_t reserved;
};
static_assert(sizeof(lecs_state_reply) == LECS_STATE_SIZE);

struct lecs_stats_reply {  // GET_LECS_STATS
  std::uint8_t atm[20];
  std::uint8_t elan_type;  // the defaults the server hands out
  std::uint8_t eth_mtu;
  std::uint8_t tr_mtu;
  std::uint8_t pad23;
  std::uint32_t registered;  // non-zero: registered with the switch
  std::uint32_t valid, invalid, rejected;  // requests
  std::uint32_t made, open;                // connections
};
static_assert(sizeof(lecs_stats_reply) == LECS_STATS_SIZE);
static_assert(offsetof(lecs_stats_reply, elan_type) == 20 && offsetof(lecs_stats_reply, eth_mtu) == 21 &&
              offsetof(lecs_stats_reply, tr_mtu) == 22 && offsetof(lecs_stats_reply, registered) == 24 &&
              offsetof(lecs_stats_reply, valid) == 28 && offsetof(lecs_stats_reply, invalid) == 32 &&
              offsetof(lecs_stats_reply, rejected) == 36 && offsetof(lecs_stats_reply, made) == 40 &&
              offsetof(lecs_stats_reply, open) == 44);

#pragma pack(pop)
