// The interface stack module of Halvern: the IF-MIB ifStackTable for the
// adapter interfaces the TCP/IP stack knows, layered once at start-up from
// the interface table (LAN Emulation Clients over the link's ATM interface,
// over the SONET path, over the SONET line).
#pragma once
#include <cstdint>
#include <span>
#include <utility>
#include <vector>
#include "agents/common/common.h"
#include "dai/dai_api.h"

constexpr int IFSTACK_LECS = MAX_CLIENT_NUMBERS;  // LEC index n: adapter n / 16, client n % 16

// Magic numbers: the table's columns.
constexpr std::int32_t IFSTACKHIGHERLAYER = 1;
constexpr std::int32_t IFSTACKLOWERLAYER = 2;
constexpr std::int32_t IFSTACKSTATUS = 3;

// The layering of one adapter (ifIndex values, 0 where none was found).
struct _IFSTACK_ {
  std::int32_t lecindex[MAX_CLIENTS];
  std::int32_t atmindex;
  std::int32_t sonetline;
  std::int32_t sonetpath;
};

extern const variable ifstack_variables[3];
extern _IFSTACK_ ifstack[MAX_ADAPTERS];
extern int ifinterfaces;

int init_ifstack();
const unsigned char* var_ifstack(const variable* vp, UINT* name, std::size_t* length, int exact,
                                 std::size_t* var_len, WriteMethod* write_method);

// The (higher, lower) pairs of the table in ascending order, as start-up
// built them.
const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ifstack_pairs();
