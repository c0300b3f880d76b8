// The shell's process-wide values with their start values, and the Setup
// snapshot, which lives in the main dialog's module.
#include "applet/shell/shell_globals.h"

#include "applet/model/xfer_buffers.h"

void* moduleInstance = nullptr;
HANDLE hDevice = INVALID_HANDLE_VALUE;
std::int32_t deviceOpen = 0;
std::uint8_t boardPresent[MAX_ADAPTERS] = {};
std::int32_t currentAdapter = 0;
std::int32_t mainPollPeriod = 6000;
RWCString adapterTitle;
RWCString driverRevisionText;

// Built with the transfer copies' start values, its lists empty.
XferBuffers xferSnapshot;
