// The main dialog's driver side of the start-up load and of the status
// poll, free of any window: the version, board mask, MAC addresses, board
// limits and physical kinds read into the model; the eight sample adapters
// of console mode without a driver; and one poll of the redundant-link
// states.
#pragma once
#include <cstdint>
#include <string>

#include "applet/driver/info_queries.h"
#include "applet/model/atm_devices.h"

struct BoardLoad {
  bool versionRead = false;
  std::string version;  // the driver's package revision
  int driverBoards = 0;  // as the board state answered, 0 without an answer
};

// Steps after the file and registry reads: either query may be null (the
// device is not open). present gets one byte per adapter.
BoardLoad loadDriverBoards(aalInfo* boards, vccInfo* vcs, AtmDevices& m, std::uint8_t present[MAX_ADAPTERS],
                           bool consoleMode);

// The eight sample adapters console mode shows when the driver has no boards.
void loadSampleAdapters(AtmDevices& m, std::uint8_t present[MAX_ADAPTERS]);

// Reads the state word and partner of every present board; stops at the
// first failed request. Answers whether anything changed.
bool pollBoardStatus(aalInfo& boards, AtmDevices& m, const std::uint8_t present[MAX_ADAPTERS]);
