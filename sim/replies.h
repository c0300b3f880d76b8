// Reply and row layouts that the statistics pages and the agents read but
// that the driver module's record headers do not carry yet (pending: move
// to applet/driver/dai_records.h when it holds them). Packed, little-endian,
// offsets from the first body or row byte.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sim::wire {
#pragma pack(push, 1)

struct lec_state {  // GET_LEC_STATE
  std::uint32_t state;
  std::uint32_t reserved[2];
  std::uint32_t up;  // non-zero once the data path is up
};
static_assert(sizeof(lec_state) == 16 && offsetof(lec_state, up) == 12);

struct lec_stats {  // GET_LEC_STATS
  std::uint8_t atm[20];
  std::uint8_t elan_type;
  std::uint8_t mtu;
  std::uint8_t pad22[6];
  char elan_name[33];
  std::uint8_t mac[6];
  std::uint8_t pad67[9];
  std::uint8_t ctl_direct_addr[20];
  std::uint8_t pad96[708];
  std::uint8_t ctl_distribute_addr[20];
  std::uint16_t ctl_direct_vci;
  std::uint16_t ctl_distribute_vci;
  std::uint8_t mcast_send_addr[20];
  std::uint8_t mcast_fwd_addr[64][20];
  std::uint16_t mcast_send_vci;
  std::uint16_t mcast_fwd_vci[64];
  std::uint16_t pad2258;
  std::uint32_t mcast_fwd_count;
  std::uint8_t pad2264[72];
  std::uint32_t lane_version;
  std::uint8_t pad2340[316];
};
static_assert(sizeof(lec_stats) == 2656);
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

struct le_arp_row {  // GET_LEC_TBL
  std::uint8_t mac[6];
  std::uint8_t pad6[2];
  std::uint16_t kind;  // 1 switched, with a remote address
  std::uint8_t pad10[5];
  std::uint8_t atm[20];
  std::uint8_t pad35[3];
  std::uint16_t vci;
  std::uint8_t pad40;
  std::uint8_t svc_category;  // 1 UBR, 2 VBR, 4 CBR, 8 ABR
  std::uint8_t pad42[6];
  std::uint32_t tx_pkts;
  std::uint32_t rx_pkts;
  std::uint8_t pad56[16];
};
static_assert(sizeof(le_arp_row) == 72 && offsetof(le_arp_row, kind) == 8 &&
              offsetof(le_arp_row, atm) == 15 && offsetof(le_arp_row, vci) == 38 &&
              offsetof(le_arp_row, svc_category) == 41 && offsetof(le_arp_row, tx_pkts) == 48);

struct les_state {  // GET_LES_STATE
  std::uint32_t state;
  std::uint32_t reserved;
  std::uint32_t detail;
};
static_assert(sizeof(les_state) == 12);

struct les_stats {  // GET_LES_STATS
  std::uint8_t les_atm[20];
  std::uint8_t elan_type;
  std::uint8_t mtu;
  std::uint8_t pad22[10];
  std::uint8_t bus_atm[20];
  std::uint8_t pad52[28];
  char elan_name[36];
};
static_assert(sizeof(les_stats) == 116 && offsetof(les_stats, bus_atm) == 32 &&
              offsetof(les_stats, elan_name) == 80);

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
static_assert(sizeof(les_client_row) == 64 && offsetof(les_client_row, state) == 36 &&
              offsetof(les_client_row, cd_vci) == 40 && offsetof(les_client_row, ms_vci) == 52 &&
              offsetof(les_client_row, ms_rx) == 60);

struct lecs_state {  // GET_LECS_STATE
  std::uint32_t state;
  std::uint32_t reserved;
};
static_assert(sizeof(lecs_state) == 8);

struct lecs_stats {  // GET_LECS_STATS
  std::uint8_t atm[20];
  std::uint8_t elan_type;
  std::uint8_t eth_mtu;
  std::uint8_t tr_mtu;
  std::uint8_t pad23;
  std::uint32_t registered;
  std::uint32_t valid, invalid, rejected, made, open;
};
static_assert(sizeof(lecs_stats) == 48 && offsetof(lecs_stats, registered) == 24 &&
              offsetof(lecs_stats, open) == 44);

struct lecs_row {  // GET_LECS_TBL
  std::uint8_t esi_sel[7];
  std::uint8_t les;
  std::uint8_t state;  // 2 joined
};
static_assert(sizeof(lecs_row) == 9);

struct ip_state {  // GET_IP_STATE
  std::uint32_t state;
  std::uint32_t reserved[2];
  std::uint32_t server_up;
};
static_assert(sizeof(ip_state) == 16);

struct ip_arp_row {  // GET_IP_TBL
  std::uint16_t state;
  std::uint16_t pad2;
  std::uint32_t kind;  // 1 switched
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
static_assert(sizeof(ip_arp_row) == 56 && offsetof(ip_arp_row, vci) == 12 &&
              offsetof(ip_arp_row, tx_pkts) == 20 && offsetof(ip_arp_row, ip) == 30 &&
              offsetof(ip_arp_row, atm) == 34);

struct ip_pvc_tbl {  // GET_IP_PVC_TBL
  std::uint32_t ipaddr;
  std::uint16_t vci;
  std::uint8_t encaps;
  std::uint8_t pad7;
  std::uint32_t rate;
  std::uint32_t tx_pkts;
  std::uint32_t rx_pkts;
};
static_assert(sizeof(ip_pvc_tbl) == 20);

struct brdg_pvc_tbl {  // GET_BRDG_PVC_TBL
  std::uint8_t macaddr[6];
  std::uint16_t vci;
  std::uint32_t tx_pkts;
  std::uint32_t rx_pkts;
  std::uint32_t rate;
  std::uint8_t encaps;
  std::uint8_t bcast;
  std::uint8_t pad22[2];
};
static_assert(sizeof(brdg_pvc_tbl) == 24 && offsetof(brdg_pvc_tbl, encaps) == 20);

struct vc_row {  // GET_VC_TBL
  std::uint16_t vci;
  char kind;
  std::uint8_t svc_category;
  std::uint8_t pad4[4];
  std::uint16_t timeout;
  std::uint8_t pad10[6];
  std::uint32_t tx;
  std::uint32_t rx;
  std::uint8_t remote[20];
};
static_assert(sizeof(vc_row) == 44 && offsetof(vc_row, timeout) == 8 &&
              offsetof(vc_row, tx) == 16 && offsetof(vc_row, remote) == 24);

struct mps_row {  // GET_MPC_MPS_TBL
  std::uint8_t mac[6];
  std::uint8_t atm[20];
  std::uint16_t keep_alive;
};
static_assert(sizeof(mps_row) == 28);

struct ingress_row {  // GET_MPC_INGRESS_TBL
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
static_assert(sizeof(ingress_row) == 44 && offsetof(ingress_row, hold_time) == 18 &&
              offsetof(ingress_row, egress_atm) == 24);

struct egress_row {  // GET_MPC_EGRESS_TBL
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
static_assert(sizeof(egress_row) == 108 && offsetof(egress_row, state) == 28 &&
              offsetof(egress_row, packets) == 36 && offsetof(egress_row, dll_len) == 44);

struct cardproperties {  // GET_CARD_PROPERTIES
  std::int32_t card_type, zeph_ram, card_mem, reassembly, phys_type;
};
static_assert(sizeof(cardproperties) == 20);

struct learpentry {  // 0x17/47 (read) and 0x18/1 (set)
  std::uint32_t getnext;
  std::uint8_t mac_addr[6];
  std::uint8_t atm_address[20];
  std::uint8_t pad30[2];
  std::uint32_t entry_type;
  std::uint32_t row_status;  // 1 create, 2 delete
};
static_assert(sizeof(learpentry) == 40 && offsetof(learpentry, mac_addr) == 4 &&
              offsetof(learpentry, atm_address) == 10 && offsetof(learpentry, entry_type) == 32);

#pragma pack(pop)
}  // namespace sim::wire
