// The process-wide values the shell sets, with their start values.
#include "applet/base/shell_globals.h"

void* moduleInstance = nullptr;
HANDLE hDevice = INVALID_HANDLE_VALUE;
std::int32_t deviceOpen = 0;
std::uint8_t boardPresent[MAX_ADAPTERS] = {};
std::int32_t currentAdapter = 0;
std::int32_t mainPollPeriod = 6000;
RWCString adapterTitle;
RWCString driverRevisionText;
