// The driver replies the LEC statistics page reads: the client's state and
// statistics, the LE-ARP table row and the VC table row. Packed and
// little-endian as the driver sends them; offsets from the first body or
// row byte.
#pragma once
#include <cstddef>
#include <cstdint>

#include "applet/driver/dai_records.h"

#pragma pack(push, 1)

// GET_LEC_STATE.
struct LecStateReply {
  std::uint32_t state;  // 0 disabled, 7 or 8 operational
  std::uint32_t reserved[2];
  std::uint32_t up;  // non-zero once the data path is up
};
static_assert(sizeof(LecStateReply) == LEC_STATE_SIZE && offsetof(LecStateReply, up) == 12);

// GET_LEC_STATS: the client's identity and its connections to the LES and BUS.
inline constexpr int LEC_MAX_MCAST_FWD = 64;
struct LecStatsReply {
  std::uint8_t atm[20];  // the client's own address
  std::uint8_t elan_type;
  std::uint8_t mtu;
  std::uint8_t pad22[6];
  char elan_name[33];  // not always terminated
  std::uint8_t mac[6];
  std::uint8_t pad67[9];
  std::uint8_t ctl_direct_addr[20];
  std::uint8_t pad96[708];
  std::uint8_t ctl_distribute_addr[20];
  std::uint16_t ctl_direct_vci;
  std::uint16_t ctl_distribute_vci;
  std::uint8_t mcast_send_addr[20];
  std::uint8_t mcast_fwd_addr[LEC_MAX_MCAST_FWD][20];
  std::uint16_t mcast_send_vci;
  std::uint16_t mcast_fwd_vci[LEC_MAX_MCAST_FWD];
  std::uint16_t pad2258;
  std::uint32_t mcast_fwd_count;
  std::uint8_t pad2264[72];
  std::uint32_t lane_version;  // 0 LANE v1, 1 v2, 2 and up MPOA
  std::uint8_t pad2340[316];
};
static_assert(sizeof(LecStatsReply) == LEC_STATS_SIZE);
static_assert(offsetof(LecStatsReply, elan_type) == 20 && offsetof(LecStatsReply, mtu) == 21 &&
              offsetof(LecStatsReply, elan_name) == 28 && offsetof(LecStatsReply, mac) == 61 &&
              offsetof(LecStatsReply, ctl_direct_addr) == 76 &&
              offsetof(LecStatsReply, ctl_distribute_addr) == 804 &&
              offsetof(LecStatsReply, ctl_direct_vci) == 824 &&
              offsetof(LecStatsReply, ctl_distribute_vci) == 826 &&
              offsetof(LecStatsReply, mcast_send_addr) == 828 &&
              offsetof(LecStatsReply, mcast_fwd_addr) == 848 &&
              offsetof(LecStatsReply, mcast_send_vci) == 2128 &&
              offsetof(LecStatsReply, mcast_fwd_vci) == 2130 &&
              offsetof(LecStatsReply, mcast_fwd_count) == 2260 &&
              offsetof(LecStatsReply, lane_version) == 2336);

// A GET_LEC_TBL row: one LE-ARP entry.
struct LeArpRow {
  std::uint8_t mac[6];
  std::uint8_t pad6[2];
  std::uint16_t kind;  // 1 switched, with a remote address
  std::uint8_t pad10[5];
  std::uint8_t atm[20];  // the remote address
  std::uint8_t pad35[3];
  std::uint16_t vci;
  std::uint8_t pad40;
  std::uint8_t svc_category;  // 1 UBR, 2 VBR, 4 CBR, 8 ABR
  std::uint8_t pad42[6];
  std::uint32_t tx_pkts;
  std::uint32_t rx_pkts;
  std::uint8_t pad56[16];
};
static_assert(sizeof(LeArpRow) == LEC_TBL_ROW && offsetof(LeArpRow, kind) == 8 &&
              offsetof(LeArpRow, atm) == 15 && offsetof(LeArpRow, vci) == 38 &&
              offsetof(LeArpRow, svc_category) == 41 && offsetof(LeArpRow, tx_pkts) == 48 &&
              offsetof(LeArpRow, rx_pkts) == 52);

// A GET_VC_TBL row.
struct LecVcRow {
  std::uint16_t vci;
  char kind;
  std::uint8_t svc_category;
  std::uint8_t pad4[4];
  std::uint16_t timeout;
  std::uint8_t pad10[6];
  std::uint32_t tx;  // frames
  std::uint32_t rx;
  std::uint8_t remote[20];
};
static_assert(sizeof(LecVcRow) == VC_TBL_ROW && offsetof(LecVcRow, svc_category) == 3 &&
              offsetof(LecVcRow, tx) == 16 && offsetof(LecVcRow, rx) == 20 &&
              offsetof(LecVcRow, remote) == 24);

#pragma pack(pop)
