// The bodies of driver records below the header: the replies of the board,
// framer and redundant-link queries, and the configuration bodies that the
// applet and the agents send. Packed, little-endian, offsets from the first
// body byte. Header-only, so the agents and the simulated driver share it.
// Divisions: replies; configuration bodies; body and row sizes.
#pragma once
#include <cstddef>
#include <cstdint>
#include "dai/dai_api.h"

#pragma pack(push, 1)

// ---------------------------------------------------------------- replies

// GET_BRDS_STATE.
struct brds_state {
  std::uint16_t nbrds;         // number of boards
  std::uint16_t brds_present;  // bit n: board n present
  std::uint16_t brds_status;
  std::uint16_t reserved6;
  std::uint32_t reserved[2];
};
static_assert(sizeof(brds_state) == 16 && offsetof(brds_state, reserved) == 8);

// GET_BRDS_MACADDR (answer) and SET_BRDS_MACADDR (body): byte 0 the board
// number as sent (0 on a set), then the MAC address.
struct brds_macaddr {
  std::uint8_t board;
  std::uint8_t mac[6];
  std::uint8_t reserved[9];
};
static_assert(sizeof(brds_macaddr) == 16 && offsetof(brds_macaddr, mac) == 1);

// GET_PACKAGE_REV: the driver's version text, NUL-terminated.
struct package_rev {
  char text[40];
};
static_assert(sizeof(package_rev) == 40);

// GET_BRD_INFO.
struct brd_info {
  std::uint32_t max_vcs;
  std::uint32_t buf_mem_size;
  std::uint32_t chip_type;
};
static_assert(sizeof(brd_info) == 12);

// GET_RLS_STATUS: the board's run-time state and its partner adapter.
struct rls_status {
  std::int16_t state;
  std::int16_t partner;
};
static_assert(sizeof(rls_status) == 4);

// GET_SUNI_STATS: framer state and SONET/DS3/E3 performance counters.
struct suni_stats {
  std::uint32_t phy_type;  // physical-layer kind
  std::uint32_t valid;
  std::uint32_t carrier_detect;
  std::uint32_t rsop_oofe_state, rsop_lofe_state, rsop_lose_state, rsop_lose_count, rsop_bse;
  std::uint32_t rlop_ferf_state, rlop_lais_state, rlop_lbe, rlop_febe;
  std::uint32_t rpop_lop_state, rpop_pais_state, rpop_pyel_state, rpop_bip_count,
      rpop_febe_count, rpop_psig;
  std::uint32_t racp_hunt_presync, racp_fudr_count, racp_fovr_count, racp_chcs, racp_uchcs;
  std::uint32_t ptr[2];
  std::uint32_t sync_to_hunt;
  std::uint32_t sectionESs, sectionSESs, sectionSEFSs, sectionCVs, old_rsop_bse,
      sectionContiguousLOSES, sectionContiguousLOFES, sectionContiguousCVS;
  std::uint32_t lineESs, lineSESs, lineCVs, lineUASs, lineContiguousSESs, lineContiguousNoSESs,
      lineContiguousLAISS, lineContiguousFERFS, lineContiguousCVS, lineUnAvailableState,
      old_rlop_lbe;
  std::uint32_t flESs, flSESs, flCVs, flUASs, flContiguousSESs, old_rlop_febe;
  std::uint32_t pathESs, pathSESs, pathCVs, pathUASs, pathContiguousSESs, pathContiguousNoSESs,
      pathContiguousLOPS, pathContiguousPAISS, pathContiguousFEBES, pathUnAvailableState,
      old_rpop_bip_count;
  std::uint32_t fpESs, fpSESs, fpCVs, fpUASs, fpContiguousSESs, old_rpop_febe_count;
  std::uint32_t failure, no_failure_secs;
  std::uint32_t ds3_frmr_losv_state, ds3_frmr_oofv_state, ds3_frmr_aisv_state,
      ds3_frmr_idlv_state, ds3_frmr_ferfv_state, ds3_frmr_cbitv_state, ds3_frmr_redv_state;
  std::uint32_t e3_frmr_losv_state, e3_frmr_oofv_state, e3_frmr_aisv_state, e3_frmr_ferfv_state,
      e3_frmr_febev_state;
  std::uint32_t pmon_lcv, pmon_fbe, pmon_sez, pmon_perr, pmon_pperr, pmon_febe, old_pmon_febe;
  std::uint32_t cppm_hcse, cppm_rcell, cppm_tcell;
};
static_assert(sizeof(suni_stats) == 368);
static_assert(offsetof(suni_stats, ptr) == 23 * 4 && offsetof(suni_stats, sync_to_hunt) == 25 * 4 &&
              offsetof(suni_stats, lineESs) == 34 * 4 && offsetof(suni_stats, pathESs) == 51 * 4 &&
              offsetof(suni_stats, failure) == 68 * 4 &&
              offsetof(suni_stats, ds3_frmr_losv_state) == 70 * 4 &&
              offsetof(suni_stats, pmon_lcv) == 82 * 4 && offsetof(suni_stats, cppm_tcell) == 91 * 4);

// ---------------------------------------------------- configuration bodies

struct L3_ADDR {
  std::uint32_t len;
  std::uint8_t value[100];
};
static_assert(sizeof(L3_ADDR) == 104);

// LEC_INIT.
struct lec_req {
  std::int32_t lecs;             // 1: join through the configuration server
  std::uint8_t atm[20];          // the client's ATM address
  std::int32_t mfs;              // maximum frame size code 1..5 (5: 1580)
  char lan_name[32];             // not terminated when 32 long
  std::int32_t tokenring;        // non-zero: Token Ring
  std::uint32_t conn_config;     // PVC-only flag
  std::uint32_t l3_mtu;
  std::uint32_t dflt_UBR_pcr;    // cells/s
  std::uint32_t dflt_ABR_pcr;
  std::int32_t v2_capable;       // 0 version 1, 1 version 2, 2 MPOA
  std::int32_t sel_multcast;
  std::uint8_t llc_mux[20];
  L3_ADDR l3_addr;
};
static_assert(sizeof(lec_req) == 212);
static_assert(offsetof(lec_req, atm) == 4 && offsetof(lec_req, mfs) == 24 &&
              offsetof(lec_req, lan_name) == 28 && offsetof(lec_req, tokenring) == 60 &&
              offsetof(lec_req, conn_config) == 64 && offsetof(lec_req, l3_mtu) == 68 &&
              offsetof(lec_req, dflt_UBR_pcr) == 72 && offsetof(lec_req, dflt_ABR_pcr) == 76 &&
              offsetof(lec_req, v2_capable) == 80 && offsetof(lec_req, sel_multcast) == 84 &&
              offsetof(lec_req, llc_mux) == 88 && offsetof(lec_req, l3_addr) == 108);

// BRDG_PVCADD, BRDG_DFLT_PVCADD, BRDG_PVCDEL: one bridged PVC.
struct brdg_pvc_req {
  std::uint8_t Addr[6];  // MAC address
  std::uint16_t VC;
  std::uint8_t Encap;
  std::uint8_t Bcast;
  std::uint8_t unset10[2];
  std::uint32_t Srv_Cls;
  std::uint32_t PCR;
  std::uint8_t unset20[8];
  std::uint32_t MCR;
  std::uint32_t ICR;
  std::uint32_t TBE;
  std::uint32_t FRTT;
  std::uint8_t NRM_n;
  std::uint8_t TRM_n;
  std::uint16_t ADTF_n;
  std::uint8_t CDF_n;
  std::uint8_t RIF_n;
  std::uint8_t RDF_n;
  std::uint8_t unset51[9];
};
static_assert(sizeof(brdg_pvc_req) == 60);
static_assert(offsetof(brdg_pvc_req, VC) == 6 && offsetof(brdg_pvc_req, Encap) == 8 &&
              offsetof(brdg_pvc_req, Bcast) == 9 && offsetof(brdg_pvc_req, Srv_Cls) == 12 &&
              offsetof(brdg_pvc_req, PCR) == 16 && offsetof(brdg_pvc_req, MCR) == 28 &&
              offsetof(brdg_pvc_req, ICR) == 32 && offsetof(brdg_pvc_req, TBE) == 36 &&
              offsetof(brdg_pvc_req, FRTT) == 40 && offsetof(brdg_pvc_req, NRM_n) == 44 &&
              offsetof(brdg_pvc_req, TRM_n) == 45 && offsetof(brdg_pvc_req, ADTF_n) == 46 &&
              offsetof(brdg_pvc_req, CDF_n) == 48 && offsetof(brdg_pvc_req, RIF_n) == 49 &&
              offsetof(brdg_pvc_req, RDF_n) == 50);

// LES_ENABLE.
struct les_req {
  char elan_name[32];  // not terminated when 32 long
  std::uint32_t strict_elan_name;
  std::uint32_t mtu;   // code 1..4
  std::uint32_t strict_mtu;
  std::uint32_t elan_type;  // 1 Ethernet, 2 Token Ring
  std::uint32_t reserved;   // zero
};
static_assert(sizeof(les_req) == 52);
static_assert(offsetof(les_req, strict_elan_name) == 32 && offsetof(les_req, mtu) == 36 &&
              offsetof(les_req, strict_mtu) == 40 && offsetof(les_req, elan_type) == 44 &&
              offsetof(les_req, reserved) == 48);

// LECS_ENABLE (the server's configuration) and LECS_SET_ADDR/LECS_DEL_ADDR
// (an ELAN-client mapping: only esi_sel and les_index are set).
struct lecs_req {
  std::uint8_t atm[20];  // the server's ATM address
  std::uint32_t dflt_elan_type;
  std::uint32_t dflt_eth_mtu;
  std::uint32_t dflt_tr_mtu;
  std::uint8_t esi_sel[7];  // ESI and selector (address bytes 13..19)
  std::uint8_t unset39;
  std::uint32_t les_index;  // zero in LECS_ENABLE and deletions
};
static_assert(sizeof(lecs_req) == 44);
static_assert(offsetof(lecs_req, dflt_elan_type) == 20 && offsetof(lecs_req, dflt_eth_mtu) == 24 &&
              offsetof(lecs_req, dflt_tr_mtu) == 28 && offsetof(lecs_req, esi_sel) == 32 &&
              offsetof(lecs_req, les_index) == 40);

// IPATM_INIT. IPv4 words hold the address as a number, first octet high.
struct ip1577_req {
  std::uint16_t zero0;
  std::uint16_t zero2;
  std::uint32_t arp_server_ip[16];
  std::uint32_t client_ip[5];
  std::uint32_t subnet_mask[5];
  std::uint8_t arp_server_atm[16][20];
  std::uint32_t pvc_only;
  std::uint32_t pcr;  // cells/s
};
static_assert(sizeof(ip1577_req) == 436);
static_assert(offsetof(ip1577_req, arp_server_ip) == 4 && offsetof(ip1577_req, client_ip) == 68 &&
              offsetof(ip1577_req, subnet_mask) == 88 &&
              offsetof(ip1577_req, arp_server_atm) == 108 && offsetof(ip1577_req, pvc_only) == 428 &&
              offsetof(ip1577_req, pcr) == 432);

// IPATM_PVCADD, IPATM_PVCDEL: one routed PVC.
struct ip_pvc_req {
  std::uint32_t ip;  // network byte order
  std::uint16_t VC;
  std::uint8_t Encap;
  std::uint8_t unset7;
  std::uint32_t Srv_Cls;
  std::uint32_t PCR;
  std::uint8_t unset16[8];
  std::uint32_t MCR;  // min(PCR, MCR)
  std::uint32_t ICR;  // max(min(PCR, ICR), min(PCR, MCR))
  std::uint32_t TBE;
  std::uint32_t FRTT;
  std::uint8_t NRM_n;
  std::uint8_t TRM_n;
  std::uint16_t ADTF_n;
  std::uint8_t CDF_n;
  std::uint8_t RIF_n;
  std::uint8_t RDF_n;
  std::uint8_t unset47[9];
};
static_assert(sizeof(ip_pvc_req) == 56);
static_assert(offsetof(ip_pvc_req, VC) == 4 && offsetof(ip_pvc_req, Encap) == 6 &&
              offsetof(ip_pvc_req, Srv_Cls) == 8 && offsetof(ip_pvc_req, PCR) == 12 &&
              offsetof(ip_pvc_req, MCR) == 24 && offsetof(ip_pvc_req, ICR) == 28 &&
              offsetof(ip_pvc_req, TBE) == 32 && offsetof(ip_pvc_req, FRTT) == 36 &&
              offsetof(ip_pvc_req, NRM_n) == 40 && offsetof(ip_pvc_req, ADTF_n) == 42 &&
              offsetof(ip_pvc_req, CDF_n) == 44 && offsetof(ip_pvc_req, RDF_n) == 46);

// SET_RLS.
struct rls_req {
  std::int32_t board_type;   // 0 Backup, 1 Primary
  std::int32_t backup;       // backup adapter, -1 none
  std::int32_t auto_switch;  // automatic switch-back
};
static_assert(sizeof(rls_req) == 12);

#pragma pack(pop)

// ------------------------------------------------------ body and row sizes

// Reply bodies of the information queries.
inline constexpr std::uint16_t BRDS_STATE_SIZE = sizeof(brds_state);
inline constexpr std::uint16_t BRDS_MACADDR_SIZE = sizeof(brds_macaddr);
inline constexpr std::uint16_t AAL_DRV_STATS_SIZE = 100;
inline constexpr std::uint16_t SUNI_STATS_SIZE = sizeof(suni_stats);
inline constexpr std::uint16_t PACKAGE_REV_SIZE = sizeof(package_rev);
inline constexpr std::uint16_t RLS_STATUS_SIZE = sizeof(rls_status);
inline constexpr std::uint16_t BRD_INFO_SIZE = sizeof(brd_info);
inline constexpr std::uint16_t LEC_STATE_SIZE = 16;
inline constexpr std::uint16_t LEC_STATS_SIZE = 2656;
inline constexpr std::uint16_t LES_STATE_SIZE = 12;
inline constexpr std::uint16_t LES_STATS_SIZE = 116;
inline constexpr std::uint16_t LECS_STATE_SIZE = 8;
inline constexpr std::uint16_t LECS_STATS_SIZE = 48;
inline constexpr std::uint16_t IP_STATE_SIZE = 16;
inline constexpr std::uint16_t IP_STATS_SIZE = 160;
inline constexpr std::uint16_t MPC_LEC_CNTRS_SIZE = 40;
inline constexpr std::uint16_t MPC_GLB_CNTRS_SIZE = 40;

// Table rows.
inline constexpr std::uint16_t VC_TBL_ROW = 44;
inline constexpr std::uint16_t LEC_TBL_ROW = 72;   // LE-ARP table
inline constexpr std::uint16_t LES_TBL_ROW = 64;   // LES client table
inline constexpr std::uint16_t LECS_TBL_ROW = 9;
inline constexpr std::uint16_t IP_TBL_ROW = 56;    // classical-IP ARP table
inline constexpr std::uint16_t IP_PVC_TBL_ROW = 20;
inline constexpr std::uint16_t MPC_MPS_TBL_ROW = 28;
inline constexpr std::uint16_t MPC_INGRESS_TBL_ROW = 44;
inline constexpr std::uint16_t MPC_EGRESS_TBL_ROW = 108;

// A chunked table answer carries at most this many data bytes.
inline constexpr std::uint16_t DAI_CHUNK_BYTES = 1007;
