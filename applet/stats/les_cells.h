// What the LES page makes of the driver's replies, without the GUI: the
// server lamp for a state, what counts as a change of state, the seven
// server fields of the statistics block and the texts of one client row.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "dai/dai_replies.h"

// The lamp's look for a server state, and whether the page has no data.
struct LesLampLook {
  bool enabled;
  bool lit;
  bool noData;
  bool operator==(const LesLampLook&) const = default;
};
LesLampLook lesLampLook(std::uint32_t serverState);

// The server state shifted left by 4, OR the word at +8: a change of either
// re-derives the lamp.
std::uint32_t lesCombinedState(const les_state_reply& reply);

// The server fields in the order of kLesFieldIds (les_page.cpp).
enum LesField {
  LesPrefix, LesEsiSelector, LesBusPrefix, LesBusEsiSelector, LesElanName, LesMtu, LesElanType, kLesFields
};
std::array<std::string, kLesFields> lesServerTexts(const les_stats_reply& stats);

// Grid columns 1-3, 6 and 9-10 of one client row; columns 4, 5, 7 and 8 are
// counters less their baselines.
struct LesRowTexts {
  std::string mac, state, cdVc, msVc, prefix, esiSelector;
};
LesRowTexts lesRowTexts(const les_client_row& row, std::int32_t vpi);

