// Multimedia timers: timeSetEvent starts a one-shot or periodic timer whose
// callback runs on the one timer thread; timeGetTime and timeGetSystemTime
// answer a 32-bit millisecond clock that wraps, so intervals are taken with
// elapsed(). Tests install a ManualClock and step time by hand.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"

using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;
using LPTIMECALLBACK = void (*)(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT TIMERR_NOCANDO = 97;
constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
constexpr UINT TIME_MS = 0x0001;

struct MMTIME {
  UINT wType;
  union {
    DWORD ms;
    DWORD sample;
    DWORD cb;
    DWORD ticks;
  } u;
};

// Answers the timer's id (never 0), or 0 when the timer cannot be made (no
// callback, a delay of 0). The resolution is accepted and not needed.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                      UINT flags);
// After it answers, the timer's callback is not running and never runs again
// (unless called from that callback itself). TIMERR_NOCANDO for an unknown id.
MMRESULT timeKillEvent(UINT timerId);
DWORD timeGetTime();
MMRESULT timeGetSystemTime(MMTIME* time, UINT size);

namespace mmtimer {
// Milliseconds from earlier to later on the wrapping 32-bit clock.
constexpr DWORD elapsed(DWORD later, DWORD earlier) { return later - earlier; }

// Kills every timer (the SNMP service before it unloads the agents).
void killAll();
// The number of live timers.
std::size_t activeTimers();

// While one exists, time stands still unless the test moves it, and timers
// fire only inside advance() or fire(), on the caller's thread. Timers made
// before keep the time they had left.
class ManualClock {
 public:
  explicit ManualClock(std::uint64_t startMs = 0);
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  // Sets the clock without firing anything (for example just before a wrap).
  void set(std::uint64_t ms);
  // Moves time forward, firing every timer that falls due on the way, in
  // order, with the clock standing at each one's due time while it runs.
  void advance(std::uint64_t ms);
  // Runs one timer's callback now, as a due tick would; false when unknown.
  bool fire(UINT timerId);
  std::uint64_t now() const;
};
}  // namespace mmtimer
