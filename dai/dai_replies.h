// The replies and table rows of the driver's information queries that the
// statistics pages, the agents, the simulated driver and the tests read: packed and
// little-endian as the driver sends them, offsets from the first body or row
// byte. The records of the board, framer and configuration requests are in
// dai_records.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "dai/dai_records.h"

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

struct lecs_row {  // GET_LECS_TBL: one ELAN-client mapping
  std::uint8_t esi_sel[7];
  std::uint8_t les;
  std::uint8_t state;  // 2 joined
};
static_assert(sizeof(lecs_row) == LECS_TBL_ROW);

#pragma pack(pop)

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

#pragma pack(push, 1)

struct mpc_counters {  // GET_MPC_GLB_CNTRS, GET_MPC_LEC_CNTRS
  std::uint32_t word[10];
};
static_assert(sizeof(mpc_counters) == MPC_GLB_CNTRS_SIZE && sizeof(mpc_counters) == MPC_LEC_CNTRS_SIZE);

struct mpc_lec_state {  // GET_LEC_STATE, the word this page reads
  std::uint32_t state;
};
static_assert(sizeof(mpc_lec_state) <= LEC_STATE_SIZE);

struct mpc_mps_row {  // GET_MPC_MPS_TBL
  std::uint8_t mac[6];
  std::uint8_t atm[20];
  std::uint16_t keep_alive;
};
static_assert(sizeof(mpc_mps_row) == MPC_MPS_TBL_ROW && offsetof(mpc_mps_row, atm) == 6 &&
              offsetof(mpc_mps_row, keep_alive) == 26);

struct mpc_ingress_row {  // GET_MPC_INGRESS_TBL
  std::uint8_t ip[4];
  std::uint16_t state;
  std::uint16_t pad6;
  std::uint32_t frames_sc;
  std::uint32_t frames_lane;
  std::uint16_t pad16;
  std::uint16_t hold_time;
  std::uint16_t mps_index;
  std::uint16_t vci;
  std::uint8_t egress_atm[20];
};
static_assert(sizeof(mpc_ingress_row) == MPC_INGRESS_TBL_ROW && offsetof(mpc_ingress_row, state) == 4 &&
              offsetof(mpc_ingress_row, frames_sc) == 8 && offsetof(mpc_ingress_row, frames_lane) == 12 &&
              offsetof(mpc_ingress_row, hold_time) == 18 && offsetof(mpc_ingress_row, mps_index) == 20 &&
              offsetof(mpc_ingress_row, vci) == 22 && offsetof(mpc_ingress_row, egress_atm) == 24);

struct mpc_egress_row {  // GET_MPC_EGRESS_TBL
  std::uint16_t pad0;
  std::uint8_t ingress_atm[20];
  std::uint8_t pad22[6];
  std::uint16_t state;
  std::uint16_t pad30;
  std::uint16_t hold_time;
  std::uint16_t mps_index;
  std::uint32_t packets;
  std::uint32_t cache_id;
  std::uint8_t dll_len;
  std::uint8_t dll[63];
};
static_assert(sizeof(mpc_egress_row) == MPC_EGRESS_TBL_ROW && offsetof(mpc_egress_row, ingress_atm) == 2 &&
              offsetof(mpc_egress_row, state) == 28 && offsetof(mpc_egress_row, hold_time) == 32 &&
              offsetof(mpc_egress_row, mps_index) == 34 && offsetof(mpc_egress_row, packets) == 36 &&
              offsetof(mpc_egress_row, cache_id) == 40 && offsetof(mpc_egress_row, dll_len) == 44 &&
              offsetof(mpc_egress_row, dll) == 45);

using mpc_vc_row = LecVcRow;
static_assert(sizeof(mpc_vc_row) == VC_TBL_ROW && offsetof(mpc_vc_row, kind) == 2 &&
              offsetof(mpc_vc_row, svc_category) == 3 && offsetof(mpc_vc_row, timeout) == 8 &&
              offsetof(mpc_vc_row, tx) == 16 && offsetof(mpc_vc_row, rx) == 20 &&
              offsetof(mpc_vc_row, remote) == 24);

#pragma pack(pop)

// The records the agents read: card properties, the PVC tables and the
// LE-ARP request body.
#pragma pack(push, 1)
// GET_CARD_PROPERTIES reply body.
struct cardproperties {
  std::int32_t card_type;
  std::int32_t zeph_ram;
  std::int32_t card_mem;
  std::int32_t reassembly;
  std::int32_t phys_type;  // physical-layer kind; 5 is DS3
};
static_assert(sizeof(cardproperties) == 20);

// A row of GET_BRDG_PVC_TBL.
struct brdg_pvc_tbl {
  std::uint8_t macaddr[6];
  std::uint16_t vci;
  std::uint32_t tx_pkts;
  std::uint32_t rx_pkts;
  std::uint32_t rate;
  std::uint8_t encaps;
  std::uint8_t bcast;
  std::uint8_t pad[2];
};
static_assert(sizeof(brdg_pvc_tbl) == 24 && offsetof(brdg_pvc_tbl, vci) == 6 &&
              offsetof(brdg_pvc_tbl, rate) == 16 && offsetof(brdg_pvc_tbl, encaps) == 20);

// A row of GET_IP_PVC_TBL.
struct ip_pvc_tbl {
  std::uint32_t ipaddr;
  std::uint16_t vci;
  std::uint8_t encaps;
  std::uint8_t pad;
  std::uint32_t rate;
  std::uint32_t tx_pkts;
  std::uint32_t rx_pkts;
};
static_assert(sizeof(ip_pvc_tbl) == 20 && offsetof(ip_pvc_tbl, rate) == 8 &&
              offsetof(ip_pvc_tbl, rx_pkts) == 16);

// Body of the LE-ARP requests (read 0x17/47 and change 0x18/1).
struct learpentry {
  std::uint32_t getnext;  // 1: the entry after the one given; 0: the one given
  std::uint8_t mac_addr[6];
  std::uint8_t atm_address[20];
  std::uint8_t pad[2];
  std::uint32_t entry_type;
  std::uint32_t row_status;  // 1 create, 2 delete
};
static_assert(sizeof(learpentry) == 40 && offsetof(learpentry, mac_addr) == 4 &&
              offsetof(learpentry, atm_address) == 10 && offsetof(learpentry, entry_type) == 32 &&
              offsetof(learpentry, row_status) == 36);
#pragma pack(pop)
