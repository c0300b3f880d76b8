// The LEC statistics page's texts and state mapping.
#include "applet/stats/lec_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "applet/base/addr_text.h"

// State 0 gives an unlit, disabled lamp and no grids; 7 or 8 give a lit lamp and both grids; any
// other state gives an enabled lamp and the LE-ARP grid only, lit just when state is 1 and up is
// non-zero, so state 1 with up 0 stays unlit.
LecStateView lecStateView(std::uint32_t state, std::uint32_t up) {
  if (state == 0) return {false, false, LecModeNone};
  if (state == 7 || state == 8) return {true, true, LecModeOperational};
  return {true, state == 1 && up != 0, LecModeLaneEmulation};
}

int lecTabCount(std::int32_t registryClients) {
  // A negative registry count gives 0 tabs, and a count above MAX_CLIENTS is capped at
  // MAX_CLIENTS.
  return std::clamp<std::int32_t>(registryClients, 0, MAX_CLIENTS);
}

std::string lecTabTitle(int client, int tabCount) {
  char text[32];
  // The client index is zero-based, so client 0 becomes "LEC 1" with 7 tabs but just "1" with 8.
  std::snprintf(text, sizeof text, tabCount > 7 ? "%d" : "LEC %d", client + 1);
  return text;
}

std::string lecServiceText(std::uint8_t category) {
  struct Name {
    std::uint8_t code;
    const char* text;
  };
  static constexpr Name kNames[] = {{1, "UBR"}, {2, "VBR"}, {4, "CBR"}, {8, "ABR"}};
  for (const Name& n : kNames)
    if (n.code == category) return n.text;
  // An unknown code such as 3 gives "?3?".
  return "?" + std::to_string(category) + "?";
}

const char* lecLaneVersionText(std::uint32_t version) {
  return version == 0 ? "V1" : version == 1 ? "V2" : "MPOA";
}

std::string lecMulticastFwdTitle(int k, int n) {
  // A lone row gets a fixed, space-padded title instead of a number.
  return n == 1 ? "Multicast Fwd    " : "Multicast Fwd #" + std::to_string(k);
}

LecAddrTexts lecAddrTexts(const std::uint8_t address[20]) {
  char hex[ATM_ADDR_DIGITS + 1];
  atmAddressToHex(address, hex);
  char prefix[64], esi[32];
  formatAtmPrefixTo(hex, prefix);
  formatAtmEsiSelTo(hex, esi);
  return {prefix, esi};
}

// strnlen stops at the first NUL or after n bytes, so an unterminated field is never read past n.
std::string lecFieldText(const char* field, std::size_t n) { return std::string(field, strnlen(field, n)); }
