// The LAN Emulation Server replies the statistics page reads: the server
// state, the server's statistics block and one client-table row. Packed,
// little-endian, offsets from the first body or row byte, as the driver
// lays them out.
#pragma once
#include <cstddef>
#include <cstdint>

#include "applet/driver/dai_records.h"

#pragma pack(push, 1)

struct les_state_reply {  // GET_LES_STATE
  std::uint32_t state;
  std::uint32_t reserved;
  std::uint32_t detail;  // part of what counts as a change of state
};
static_assert(sizeof(les_state_reply) == LES_STATE_SIZE && offsetof(les_state_reply, detail) == 8);

struct les_stats_reply {  // GET_LES_STATS
  std::uint8_t les_atm[20];
  std::uint8_t elan_type;
  std::uint8_t mtu;
  std::uint8_t pad22[10];
  std::uint8_t bus_atm[20];
  std::uint8_t pad52[28];
  char elan_name[36];  // NUL-terminated when shorter
};
static_assert(sizeof(les_stats_reply) == LES_STATS_SIZE);
static_assert(offsetof(les_stats_reply, elan_type) == 20 && offsetof(les_stats_reply, mtu) == 21 &&
              offsetof(les_stats_reply, bus_atm) == 32 && offsetof(les_stats_reply, elan_name) == 80);

struct les_client_row {  // GET_LES_TBL
  std::uint16_t lecid;
  std::uint8_t mac[6];
  std::uint8_t atm[20];
  std::uint8_t pad28[8];
  std::uint16_t state;
  std::uint16_t pad38;
  std::uint16_t cd_vci;
  std::uint16_t pad42;
  std::uint32_t cd_tx;
  std::uint32_t cd_rx;
  std::uint16_t ms_vci;
  std::uint16_t pad54;
  std::uint32_t ms_tx;
  std::uint32_t ms_rx;
};
static_assert(sizeof(les_client_row) == LES_TBL_ROW);
static_assert(offsetof(les_client_row, mac) == 2 && offsetof(les_client_row, atm) == 8 &&
              offsetof(les_client_row, state) == 36 && offsetof(les_client_row, cd_vci) == 40 &&
              offsetof(les_client_row, cd_tx) == 44 && offsetof(les_client_row, cd_rx) == 48 &&
              offsetof(les_client_row, ms_vci) == 52 && offsetof(les_client_row, ms_tx) == 56 &&
              offsetof(les_client_row, ms_rx) == 60);

#pragma pack(pop)
