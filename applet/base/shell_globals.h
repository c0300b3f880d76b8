// The process-wide values the shell sets: the module handle, the main
// dialog's driver handle and board presence, the selected adapter, the
// status-poll period, the notebooks' adapter title and the driver's
// revision text. The notebooks and the global settings read them, so they
// live here, below every window.
#pragma once
#include <cstdint>
#include "dai/dai_api.h"
#include "platform/rw/cstring.h"
#include "platform/win32/types.h"

// The loaded applet library, kept by the library's entry routine.
extern void* moduleInstance;

// The main dialog's driver handle, open for the dialog's lifetime when
// deviceOpen is set.
extern HANDLE hDevice;
extern std::int32_t deviceOpen;
// One byte per adapter: the driver answered its MAC address request.
extern std::uint8_t boardPresent[MAX_ADAPTERS];
// The grid's selected adapter, 0..7.
extern std::int32_t currentAdapter;
// The status poll's period while the main dialog is active.
extern std::int32_t mainPollPeriod;
// "Adapter <n> - <description>", the notebooks' caption text.
extern RWCString adapterTitle;
// The driver's package revision as the main dialog read it.
extern RWCString driverRevisionText;
