// The texts and lamp states that the statistics pages show for the
// driver's state numbers. An unknown value reads "XXXX"; an unknown lamp
// input is "configured but not up".
#pragma once
#include <cstdint>

const char* mtuText(std::int16_t code);
const char* lanTypeText(std::int16_t type);
const char* lesClientStateText(std::int16_t state);
const char* sscopStateText(std::uint8_t state);
const char* sigStateText(std::uint8_t state);
const char* ilmiStateText(std::uint8_t state);
const char* arpEntryStateText(std::int16_t state);

// Lamp states.
inline constexpr int LED_NOT_CONFIGURED = 0;
inline constexpr int LED_CONFIGURED = 1;  // configured but not up
inline constexpr int LED_UP = 2;

int ilmiLedState(std::uint8_t ilmiState);
int saalLedState(std::uint8_t sscopState);
int sigLedState(std::uint8_t sigState);
