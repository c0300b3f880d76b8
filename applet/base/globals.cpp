// The applet's process-wide switches, all off until an entry point or the
// global settings turn them on.
#include "applet/base/globals.h"

std::int32_t consoleLogFlag = 0;
std::int32_t advancedSettingsFlag = 0;
std::int32_t consoleActive = 0;
std::int32_t traceDaiCalls = 0;
