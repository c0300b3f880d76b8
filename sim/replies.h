// The reply and row layouts the simulated driver writes, under the names its
// handlers use: the records the applet reads come from the driver module's
// headers; the rest (read by the agents or by nothing yet) are here.
// Packed, little-endian, offsets from the first body or row byte.
#pragma once
#include <cstddef>
#include <cstdint>

#include "dai/dai_replies.h"

namespace sim::wire {
#pragma pack(push, 1)

using lec_state = ::LecStateReply;
// Each assertion pins a reply or row to the byte layout its readers index into, so a header change
// that moves a field stops the build instead of shifting the data.
static_assert(sizeof(lec_state) == 16 && offsetof(lec_state, up) == 12);

using lec_stats = ::LecStatsReply;
static_assert(sizeof(lec_stats) == 2656);
// The multicast forward addresses run from 848 to 2128, the room of 64 twenty-byte addresses, and
// mcast_send_vci begins where they end.
static_assert(offsetof(lec_stats, elan_name) == 28 && offsetof(lec_stats, mac) == 61 &&
              offsetof(lec_stats, ctl_direct_addr) == 76 &&
              offsetof(lec_stats, ctl_distribute_addr) == 804 &&
              offsetof(lec_stats, ctl_direct_vci) == 824 &&
              offsetof(lec_stats, ctl_distribute_vci) == 826 &&
              offsetof(lec_stats, mcast_send_addr) == 828 &&
              offsetof(lec_stats, mcast_fwd_addr) == 848 &&
              offsetof(lec_stats, mcast_send_vci) == 2128 &&
              offsetof(lec_stats, mcast_fwd_vci) == 2130 &&
              offsetof(lec_stats, mcast_fwd_count) == 2260 &&
              offsetof(lec_stats, lane_version) == 2336);

using le_arp_row = ::LeArpRow;
static_assert(sizeof(le_arp_row) == 72 && offsetof(le_arp_row, kind) == 8 &&
              offsetof(le_arp_row, atm) == 15 && offsetof(le_arp_row, vci) == 38 &&
              offsetof(le_arp_row, svc_category) == 41 && offsetof(le_arp_row, tx_pkts) == 48);

using les_state = ::les_state_reply;
static_assert(sizeof(les_state) == 12);

using les_stats = ::les_stats_reply;
static_assert(sizeof(les_stats) == 116 && offsetof(les_stats, bus_atm) == 32 &&
              offsetof(les_stats, elan_name) == 80);

using les_client_row = ::les_client_row;
static_assert(sizeof(les_client_row) == 64 && offsetof(les_client_row, state) == 36 &&
              offsetof(les_client_row, cd_vci) == 40 && offsetof(les_client_row, ms_vci) == 52 &&
              offsetof(les_client_row, ms_rx) == 60);

using lecs_state = ::lecs_state_reply;
static_assert(sizeof(lecs_state) == 8);

// The three one-byte settings and pad23 fill bytes 20 to 23. That puts registered on a word
// boundary at 24, and the five counters take bytes 28 to 47, giving the 48 bytes asserted below.
struct lecs_stats {  // GET_LECS_STATS
  std::uint8_t atm[20];
  std::uint8_t elan_type;
  std::uint8_t eth_mtu;
  std::uint8_t tr_mtu;
  std::uint8_t pad23;
  // Written as a 32-bit word, although the model keeps it as a bool.
  std::uint32_t registered;
  std::uint32_t valid, invalid, rejected, made, open;
};
static_assert(sizeof(lecs_stats) == 48 && offsetof(lecs_stats, registered) == 24 &&
              offsetof(lecs_stats, open) == 44);

// Under pack(1), the seven ESI/selector bytes, the LES number and the state take exactly nine
// bytes with no padding.
struct lecs_row {  // GET_LECS_TBL
  std::uint8_t esi_sel[7];
  std::uint8_t les;
  std::uint8_t state;  // 2 joined
};
static_assert(sizeof(lecs_row) == 9);

using ip_state = ::ip_state_reply;
static_assert(sizeof(ip_state) == 16);

using ip_arp_row = ::ip_arp_row;
static_assert(sizeof(ip_arp_row) == 56 && offsetof(ip_arp_row, vci) == 12 &&
              offsetof(ip_arp_row, tx_pkts) == 20 && offsetof(ip_arp_row, ip) == 30 &&
              offsetof(ip_arp_row, atm) == 34);

using ip_pvc_tbl = ::ip_pvc_tbl;
static_assert(sizeof(ip_pvc_tbl) == 20);

using brdg_pvc_tbl = ::brdg_pvc_tbl;
static_assert(sizeof(brdg_pvc_tbl) == 24 && offsetof(brdg_pvc_tbl, encaps) == 20);

using vc_row = ::LecVcRow;
static_assert(sizeof(vc_row) == 44 && offsetof(vc_row, timeout) == 8 &&
              offsetof(vc_row, tx) == 16 && offsetof(vc_row, remote) == 24);

using mps_row = ::mpc_mps_row;
static_assert(sizeof(mps_row) == 28);

using ingress_row = ::mpc_ingress_row;
static_assert(sizeof(ingress_row) == 44 && offsetof(ingress_row, hold_time) == 18 &&
              offsetof(ingress_row, egress_atm) == 24);

using egress_row = ::mpc_egress_row;
static_assert(sizeof(egress_row) == 108 && offsetof(egress_row, state) == 28 &&
              offsetof(egress_row, packets) == 36 && offsetof(egress_row, dll_len) == 44);

using cardproperties = ::cardproperties;
static_assert(sizeof(cardproperties) == 20);

using learpentry = ::learpentry;
// The ATM address follows the six-byte MAC with no gap (4 + 6 = 10) and ends at 30, two bytes
// before entry_type.
static_assert(sizeof(learpentry) == 40 && offsetof(learpentry, mac_addr) == 4 &&
              offsetof(learpentry, atm_address) == 10 && offsetof(learpentry, entry_type) == 32);

#pragma pack(pop)
}  // namespace sim::wire
