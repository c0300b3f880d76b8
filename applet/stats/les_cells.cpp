// The LES page's texts, from tables: the lamp per server state, the ATM
// addresses split into prefix and ESI/selector, the code texts.
#include "applet/stats/les_cells.h"

#include <cstdio>
#include <cstring>

#include "applet/driver/state_text.h"
#include "applet/base/addr_text.h"

namespace {

// Server states the lamp knows; any other is enabled and unlit.
struct LampRow {
  std::uint32_t state;
  LesLampLook look;
};
constexpr LampRow kLampRows[] = {
    {0, {false, false, true}},
    {1, {true, true, false}},
};
constexpr LesLampLook kOtherState{true, false, false};

struct AddressTexts {
  std::string prefix, esiSelector;
};
AddressTexts addressTexts(const std::uint8_t atm[ATM_ADDR_BYTES]) {
  char hex[ATM_ADDR_DIGITS + 1];
  atmAddressToHex(atm, hex);
  char out[64];
  AddressTexts t;
  t.prefix = formatAtmPrefixTo(hex, out);
  t.esiSelector = formatAtmEsiSelTo(hex, out);
  return t;
}

}  // namespace

LesLampLook lesLampLook(std::uint32_t serverState) {
  for (const LampRow& row : kLampRows)
    if (row.state == serverState) return row.look;
  return kOtherState;
}

std::uint32_t lesCombinedState(const les_state_reply& reply) { return reply.state << 4 | reply.detail; }

std::array<std::string, kLesFields> lesServerTexts(const les_stats_reply& stats) {
  std::array<std::string, kLesFields> t;
  const AddressTexts les = addressTexts(stats.les_atm);
  const AddressTexts bus = addressTexts(stats.bus_atm);
  t[LesPrefix] = les.prefix;
  t[LesEsiSelector] = les.esiSelector;
  t[LesBusPrefix] = bus.prefix;
  t[LesBusEsiSelector] = bus.esiSelector;
  // A name that fills its field has no NUL: read no further than the field.
  t[LesElanName].assign(stats.elan_name, strnlen(stats.elan_name, sizeof stats.elan_name));
  t[LesMtu] = mtuText(stats.mtu);
  t[LesElanType] = lanTypeText(stats.elan_type);
  return t;
}

LesRowTexts lesRowTexts(const les_client_row& row, std::int32_t vpi) {
  LesRowTexts t;
  char mac[32];
  t.mac = formatMacAddressTo(row.mac, mac);
  t.state = lesClientStateText(static_cast<std::int16_t>(row.state));
  t.cdVc = vpiVciText(vpi, row.cd_vci);
  t.msVc = vpiVciText(vpi, row.ms_vci);
  const AddressTexts a = addressTexts(row.atm);
  t.prefix = a.prefix;
  t.esiSelector = a.esiSelector;
  return t;
}
