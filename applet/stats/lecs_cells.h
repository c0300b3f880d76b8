// What the LECS page makes of the driver's replies, without the GUI: the
// state lamp for a server state, the registration lamp, and the texts of
// the statistics block's address and default fields.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "dai/dai_replies.h"

// A lamp's look, and for the state lamp whether the page shows data.
struct LecsLampLook {
  bool enabled;
  bool lit;
  bool data;
  bool operator==(const LecsLampLook&) const = default;
};
LecsLampLook lecsStateLook(std::uint32_t serverState);
LecsLampLook lecsRegistrationLook(const lecs_stats_reply& stats);

// The address and default fields in the order of kLecsTextIds (lecs_page.cpp).
enum LecsText { LecsPrefix, LecsEsiSelector, LecsEthMtu, LecsTrMtu, LecsElanType, kLecsTexts };
std::array<std::string, kLecsTexts> lecsServerTexts(const lecs_stats_reply& stats);

// The counters that Clear sets a baseline for, in field order; the open
// connections have none.
enum LecsCounter { LecsValid, LecsInvalid, LecsRejected, LecsMade, kLecsCounters };
std::array<std::uint32_t, kLecsCounters> lecsCounters(const lecs_stats_reply& stats);
