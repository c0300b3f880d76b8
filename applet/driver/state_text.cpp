// The state-text tables and the lamp rules, as data.
#include "applet/driver/state_text.h"

#include <span>

namespace {

// One row of a text table. Tables are searched in order, so rows need not be sorted or contiguous,
// and if a value appeared twice its first row would win.
struct StateText {
  int value;
  const char* text;
};

// Only codes 1 to 4 have a text here; any other code, such as 0, reads "XXXX".
constexpr StateText kMtu[] = {{1, "1516"}, {2, "4544"}, {3, "9234"}, {4, "18190"}};
constexpr StateText kLanType[] = {{1, "Ethernet"}, {2, "Token Ring"}};
constexpr StateText kLesClientState[] = {
    {0, "Idle"}, {1, "Signalling A"}, {2, "Signalling B"}, {3, "Active"}};
// 255 stands apart from the run 0..9, which is why the lookup matches on each row's value instead
// of indexing by position.
constexpr StateText kSscopState[] = {
    {0, "SSCOP Idle"},
    {1, "Outgoing Connection Pending"},
    {2, "Incoming Connection Pending"},
    {3, "Outgoing disconnection pending"},
    {4, "Outgoing resync pending"},
    {5, "Incoming resync pending"},
    {6, "Outgoing recovery pending"},
    {7, "Incoming recovery pending"},
    {8, "Recovery response pending"},
    {9, "Data transfer ready"},
    {255, "SSCOP Not configured"},
};
constexpr StateText kSigState[] = {
    {0, "Signalling Disconnected"}, {1, "Signalling Ready"}, {255, "Signalling Not configured"}};
constexpr StateText kIlmiState[] = {{0, "ILMI Disabled"},
                                    {1, "ILMI Registering"},
                                    {2, "ILMI Registered"},
                                    {3, "ILMI Static Registration"},
                                    {255, "ILMI Not configured"}};
constexpr StateText kArpEntryState[] = {{0, "Unused MAC entry"},
                                        {1, "Waiting for VCC connection"},
                                        {2, "Active"},
                                        {3, "Waiting for ARP response"},
                                        {4, "Waiting for InARP response"},
                                        {5, "Reverifying connection"}};

// Linear scan for the first row whose value matches. Texts are string literals, so the returned
// pointer stays valid for the whole program. A value found in no row, including any negative one,
// returns "XXXX".
const char* lookup(std::span<const StateText> table, int value) {
  for (const StateText& row : table) {
    if (row.value == value) return row.text;
  }
  return "XXXX";
}

// A lamp: off for the "not configured" values, lit for the "up" values,
// else configured.
constexpr int kIlmiOff[] = {0, 255}, kIlmiUp[] = {2, 3};
// The SAAL lamp is driven by the SSCOP state: only 9 ("Data transfer ready") lights it, and only
// 255 turns it off.
constexpr int kSaalOff[] = {255}, kSaalUp[] = {9};
constexpr int kSigOff[] = {255}, kSigUp[] = {1};

// The off list is checked before the up list, so a value in both would be off. For ILMI: 255 gives
// LED_NOT_CONFIGURED, 1 gives LED_CONFIGURED, and 3 gives LED_UP.
int led(std::span<const int> off, std::span<const int> up, int value) {
  for (int v : off)
    if (v == value) return LED_NOT_CONFIGURED;
  for (int v : up)
    if (v == value) return LED_UP;
  return LED_CONFIGURED;
}

}  // namespace

// The 16-bit code widens to int unchanged, so a negative code such as -1 matches no row and reads
// "XXXX".
const char* mtuText(std::int16_t code) { return lookup(kMtu, code); }
const char* lanTypeText(std::int16_t type) { return lookup(kLanType, type); }
const char* lesClientStateText(std::int16_t state) { return lookup(kLesClientState, state); }
// A uint8_t state spans 0..255, so 255 reaches the "SSCOP Not configured" row.
const char* sscopStateText(std::uint8_t state) { return lookup(kSscopState, state); }
const char* sigStateText(std::uint8_t state) { return lookup(kSigState, state); }
const char* ilmiStateText(std::uint8_t state) { return lookup(kIlmiState, state); }
const char* arpEntryStateText(std::int16_t state) { return lookup(kArpEntryState, state); }

// ILMI 0 ("ILMI Disabled") counts as off, just like 255.
int ilmiLedState(std::uint8_t s) { return led(kIlmiOff, kIlmiUp, s); }
int saalLedState(std::uint8_t s) { return led(kSaalOff, kSaalUp, s); }
int sigLedState(std::uint8_t s) { return led(kSigOff, kSigUp, s); }
