// The LECS page's texts and lamps, from tables: the lamp per server state,
// the address split into prefix and ESI/selector, the code texts.
#include "applet/stats/lecs_cells.h"

#include "applet/driver/state_text.h"
#include "applet/base/addr_text.h"

namespace {

// Server states the lamp knows; any other is enabled and unlit, with data.
struct LampRow {
  std::uint32_t state;
  LecsLampLook look;
};
constexpr LampRow kStateRows[] = {
    {0, {false, false, false}},
    {4, {true, true, true}},
};
constexpr LecsLampLook kOtherState{true, false, true};

}  // namespace

LecsLampLook lecsStateLook(std::uint32_t serverState) {
  for (const LampRow& row : kStateRows)
    if (row.state == serverState) return row.look;
  return kOtherState;
}

LecsLampLook lecsRegistrationLook(const lecs_stats_reply& stats) { return {true, stats.registered != 0, true}; }

std::array<std::string, kLecsTexts> lecsServerTexts(const lecs_stats_reply& stats) {
  std::array<std::string, kLecsTexts> t;
  char hex[ATM_ADDR_DIGITS + 1];
  atmAddressToHex(stats.atm, hex);
  char out[64];
  t[LecsPrefix] = formatAtmPrefixTo(hex, out);
  t[LecsEsiSelector] = formatAtmEsiSelTo(hex, out);
  t[LecsEthMtu] = mtuText(stats.eth_mtu);
  t[LecsTrMtu] = mtuText(stats.tr_mtu);
  t[LecsElanType] = lanTypeText(stats.elan_type);
  return t;
}

std::array<std::uint32_t, kLecsCounters> lecsCounters(const lecs_stats_reply& stats) {
  return {stats.valid, stats.invalid, stats.rejected, stats.made};
}
