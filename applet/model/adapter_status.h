// What the main window shows of each adapter, worked out from the model
// alone: the grid row (type, data link, MAC, status, switch configuration,
// colour) and the status sentence, the De-Activate button's face, the
// adapter a switch request goes to, and the notebooks' adapter title.
// A partner or backup number outside 0..7 counts as none wherever it would
// pick an adapter.
#pragma once
#include <string>

#include "applet/model/atm_devices.h"

struct RowColour {
  int r, g, b;
  bool operator==(const RowColour&) const = default;
};
inline constexpr RowColour kActiveColour{0, 255, 0};
inline constexpr RowColour kInactiveColour{255, 255, 0};
inline constexpr RowColour kDownColour{255, 0, 0};
inline constexpr RowColour kBadColour{192, 192, 192};

// Columns 2 to 6 of one grid row and the adapter's status sentence.
struct AdapterRow {
  std::string type, dataLink, mac, status, switchConfig;
  RowColour colour;
  std::string sentence;
  bool badState = false;  // a state word outside 0..2 that the driver gave
};

// The role the driver started with: the file's RLPrimary as read.
bool runsAsPrimary(const AtmPhy& phy);
// Adapter i of the model (0..7).
AdapterRow describeAdapter(const AtmDevices& m, int i);

enum class SwitchFace { Hidden, Activate, DeActivate };
SwitchFace switchButtonFace(const AtmDevices& m, int a);

// The board a De-Activate on adapter a sends RLS_SWITCH for, or -1 with the
// log line that says why none is sent.
struct SwitchTarget {
  int board = -1;
  std::string refusal;
};
SwitchTarget switchTarget(const AtmDevices& m, int a);

// "Adapter <a + 1> - ..." for the notebooks' captions.
std::string adapterTitleFor(const AtmDevices& m, int a);

// The grid's row count: the registry's adapter count within 0..8.
int shownAdapters(const AtmDevices& m);
