// The applet's process-wide switches set by the entry points and the main
// routine, and read by the request trace and the global settings.
#pragma once
#include <cstdint>

// Set only by the console-mode entry.
extern std::int32_t consoleLogFlag;
// Adds the LES and LECS pages to a notebook; set by the console-mode entry
// and the global settings.
extern std::int32_t advancedSettingsFlag;
// Set by the main routine in console mode; makes the global settings offer
// the "DAI calls" switch.
extern std::int32_t consoleActive;
// The "DAI calls" switch: trace every driver request's header and data.
extern std::int32_t traceDaiCalls;
