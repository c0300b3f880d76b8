// What the classical-IP page makes of the driver's replies, without the GUI:
// the state lamp for a client state, the four packet totals of the
// statistics block, and the texts of one connection-table row.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "dai/dai_replies.h"

// The lamp's look for a state reply, and whether the page has no data.
struct IpLampLook {
  bool enabled;
  bool lit;
  bool noData;
  bool operator==(const IpLampLook&) const = default;
};
IpLampLook ipLampLook(const ip_state_reply& reply);

// Received, transmitted, rx dropped and tx dropped, in that order (32-bit
// wrap-around sums of the block's words).
enum IpTotal { IpReceived, IpTransmitted, IpRxDropped, IpTxDropped, kIpTotals };
std::array<std::uint32_t, kIpTotals> ipTotals(const ip_stats_reply& stats);

// Grid columns 1-3 and 6-7 of one ATMARP row; columns 4 and 5 are counters
// less their baselines.
struct IpRowTexts {
  std::string ip, vpiVci, state, prefix, esiSelector;
};
IpRowTexts ipRowTexts(const ip_arp_row& row, std::int32_t vpi);

