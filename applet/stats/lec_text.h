// What the LEC statistics page makes of the driver's values, apart from
// any window: the client state's lamp and page mode, the tab titles, the
// connection texts of both grids and the client's identity fields.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "dai/dai_api.h"

// What the page shows for a client: nothing (mode 0), the LE-ARP grid
// (mode 1), or both grids (mode 2, the operational states 7 and 8).
enum LecPageMode { LecModeNone = 0, LecModeLaneEmulation = 1, LecModeOperational = 2 };
struct LecStateView {
  bool ledEnabled;
  bool ledLit;
  int mode;
};
// up: the state reply's word at +12.
LecStateView lecStateView(std::uint32_t state, std::uint32_t up);

// The number of tabs for the registry's client count, within 0..16.
int lecTabCount(std::int32_t registryClients);
// "LEC n" for client n - 1, or the bare number when there are more than 7.
std::string lecTabTitle(int client, int tabCount);

// 1 "UBR", 2 "VBR", 4 "CBR", 8 "ABR", else "?v?".
std::string lecServiceText(std::uint8_t category);
// 0 "V1", 1 "V2", 2 and more "MPOA".
const char* lecLaneVersionText(std::uint32_t version);
// Multicast forward row k (from 1) of n; a lone one has no number.
std::string lecMulticastFwdTitle(int k, int n);

// What an LE-ARP row without a remote address shows in the address columns.
inline constexpr const char* LEC_PVC_PREFIX_TEXT = "   PVC Connection                     ";
inline constexpr const char* LEC_PVC_ESI_TEXT = "   PVC Connection   ";

// The network prefix (13 pairs) and the ESI with its selector of a
// 20-byte ATM address.
struct LecAddrTexts {
  std::string prefix;
  std::string esiSel;
};
LecAddrTexts lecAddrTexts(const std::uint8_t address[20]);
// A driver text field of at most n bytes, terminated or not.
std::string lecFieldText(const char* field, std::size_t n);
