// The MPOA client's reply records as the driver lays them out: its ten
// global and ten per-client counters, the MPS, ingress-cache and
// egress-cache rows, and the VC table row as the MPOA page reads it.
// Packed, little-endian; offsets from the first body or row byte.
#pragma once
#include <cstddef>
#include <cstdint>

#include "applet/driver/dai_records.h"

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

struct mpc_vc_row {  // GET_VC_TBL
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
static_assert(sizeof(mpc_vc_row) == VC_TBL_ROW && offsetof(mpc_vc_row, kind) == 2 &&
              offsetof(mpc_vc_row, svc_category) == 3 && offsetof(mpc_vc_row, timeout) == 8 &&
              offsetof(mpc_vc_row, tx) == 16 && offsetof(mpc_vc_row, rx) == 20 &&
              offsetof(mpc_vc_row, remote) == 24);

#pragma pack(pop)
