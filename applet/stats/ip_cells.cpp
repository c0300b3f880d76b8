// The classical-IP page's texts and sums, each from a table: the lamp per
// client state, the statistics words of each total.
#include "applet/stats/ip_cells.h"

#include <cstdio>

#include "applet/driver/state_text.h"
#include "applet/base/addr_text.h"

namespace {

// Client states the lamp knows; any other is enabled and unlit. State 1
// is lit only while the ATMARP server answers (the word at +12).
struct LampRow {
  std::uint32_t state;
  IpLampLook look;
  bool litByServer;
};
constexpr LampRow kLampRows[] = {
    {0, {false, false, true}, false},
    {1, {true, false, false}, true},
    {5, {true, true, false}, false},
};
constexpr IpLampLook kOtherState{true, false, false};

// The statistics words (byte offsets) each total sums; -1 ends a list.
constexpr int kTotalWords[kIpTotals][10] = {
    {80, 84, 124, -1},
    {48, 52, -1},
    {88, 92, 96, 100, 104, 108, 112, 116, 120, -1},
    {68, 72, 76, -1},
};

const char* const kPvcPrefix = "   PVC Connection                     ";
const char* const kPvcEsi = "   PVC Connection   ";

}  // namespace

IpLampLook ipLampLook(const ip_state_reply& reply) {
  for (const LampRow& row : kLampRows) {
    if (row.state != reply.state) continue;
    IpLampLook look = row.look;
    if (row.litByServer) look.lit = reply.server_up != 0;
    return look;
  }
  return kOtherState;
}

std::array<std::uint32_t, kIpTotals> ipTotals(const ip_stats_reply& stats) {
  std::array<std::uint32_t, kIpTotals> totals{};
  for (int t = 0; t < kIpTotals; ++t)
    for (int offset : kTotalWords[t]) {
      if (offset < 0) break;
      totals[t] += stats.words[offset / 4];
    }
  return totals;
}

IpRowTexts ipRowTexts(const ip_arp_row& row, std::int32_t vpi) {
  IpRowTexts t;
  ipv4Address address;
  for (int i = 0; i < 4; ++i) address.octets[i] = row.ip[i];
  t.ip = address.format(0);
  t.vpiVci = vpiVciText(vpi, row.vci);
  t.state = arpEntryStateText(static_cast<std::int16_t>(row.state));
  if (row.kind == 1) {
    char hex[ATM_ADDR_DIGITS + 1];
    atmAddressToHex(row.atm, hex);
    char out[64];
    t.prefix = formatAtmPrefixTo(hex, out);
    t.esiSelector = formatAtmEsiSelTo(hex, out);
  } else {
    t.prefix = kPvcPrefix;
    t.esiSelector = kPvcEsi;
  }
  return t;
}
