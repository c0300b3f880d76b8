// Timers on a stepped clock (periods, order, one-shots, kill from inside a
// callback, the 32-bit wrap) and on the real timer thread (kill waits for a
// running callback).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/mmtimer/mmtimer.h"

namespace {
// One callback call as record() saw it: the timer id, the user value given to timeSetEvent, and
// timeGetTime() read inside the callback, which under a ManualClock is the due time rather than
// the time advance() was asked to reach.
struct Tick {
  UINT id;
  DWORD_PTR user;
  DWORD at;
};
// Shared by every Stepped test; the callbacks append to it on the thread that calls advance() or
// fire(), so it needs no lock.
std::vector<Tick> ticks;
void record(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) { ticks.push_back({id, user, timeGetTime()}); }
// Records first and only then kills its own timer from inside its callback, so a periodic timer
// using it leaves exactly one tick.
void killSelf(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR a, DWORD_PTR b) {
  record(id, msg, user, a, b);
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
}

// SetUp empties ticks so each test counts from zero; TearDown kills every timer so none left by
// one test can fire in the next.
class Stepped : public ::testing::Test {
 protected:
  void SetUp() override { ticks.clear(); }
  void TearDown() override { mmtimer::killAll(); }
};

TEST_F(Stepped, PeriodicTicksAtEachPeriodWithItsUserData) {
  mmtimer::ManualClock clock(1000);
  // Made with the clock at 1000, so the first tick is due at 901000 and later ones every 900000 ms
  // after it.
  UINT id = timeSetEvent(900000, 100, record, 42, TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  // This stops the clock at 900999, one millisecond short of the first due time.
  clock.advance(899999);
  EXPECT_TRUE(ticks.empty());
  clock.advance(1);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0].id, id);
  EXPECT_EQ(ticks[0].user, 42u);
  EXPECT_EQ(ticks[0].at, 901000u);
  // From 901000 this passes 1801000, 2701000 and 3601000, three more ticks, and stops 5 ms beyond
  // the last.
  clock.advance(3 * 900000 + 5);
  ASSERT_EQ(ticks.size(), 4u);
  EXPECT_EQ(ticks[3].at, 901000u + 3 * 900000);  // the clock stood at the due time
  EXPECT_EQ(timeGetTime(), 901000u + 3 * 900000 + 5);
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  clock.advance(10 * 900000);
  EXPECT_EQ(ticks.size(), 4u);
  // The id is gone once killed, so a second kill is refused.
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOCANDO);
}

TEST_F(Stepped, TimersFireInDueOrderAndOneShotsOnce) {
  mmtimer::ManualClock clock;
  UINT slow = timeSetEvent(60, 100, record, 1, TIME_PERIODIC);
  UINT fast = timeSetEvent(25, 100, record, 2, TIME_PERIODIC);
  UINT once = timeSetEvent(30, 100, record, 3, TIME_ONESHOT);
  clock.advance(120);
  std::vector<DWORD_PTR> order;
  for (auto& t : ticks) order.push_back(t.user);
  EXPECT_EQ(order, (std::vector<DWORD_PTR>{2, 3, 2, 1, 2, 2, 1}));  // 25 30 50 60 75 100 120
  // The one-shot left after firing at 30, so only slow and fast remain, and killing or firing it
  // is refused below.
  EXPECT_EQ(mmtimer::activeTimers(), 2u);
  EXPECT_EQ(timeKillEvent(once), TIMERR_NOCANDO);
  EXPECT_TRUE(clock.fire(slow));  // by hand, at once
  EXPECT_EQ(ticks.back().user, 1u);
  EXPECT_FALSE(clock.fire(once));
  (void)fast;
}

TEST_F(Stepped, KillFromInsideItsOwnCallback) {
  mmtimer::ManualClock clock;
  // A period of 10 would give ten ticks in 100 ms; the kill in the first callback leaves one.
  timeSetEvent(10, 0, killSelf, 0, TIME_PERIODIC);
  clock.advance(100);
  EXPECT_EQ(ticks.size(), 1u);
  EXPECT_EQ(mmtimer::activeTimers(), 0u);
}

TEST_F(Stepped, ClockWrapsAndElapsedStaysRight) {
  // Starts 0x100 ms before the 32-bit wrap; the one-shot is due at 0x80 after it and the clock
  // ends at 0x100, so 0x100 - 0xFFFFFF00 in unsigned arithmetic is 0x200.
  mmtimer::ManualClock clock(0xFFFFFF00u);
  const DWORD start = timeGetTime();
  timeSetEvent(0x180, 0, record, 0, TIME_ONESHOT);
  clock.advance(0x200);
  EXPECT_LT(timeGetTime(), start);  // wrapped
  EXPECT_EQ(mmtimer::elapsed(timeGetTime(), start), 0x200u);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(mmtimer::elapsed(ticks[0].at, start), 0x180u);
  MMTIME t{};
  EXPECT_EQ(timeGetSystemTime(&t, sizeof t), TIMERR_NOERROR);
  EXPECT_EQ(t.wType, TIME_MS);
  EXPECT_EQ(t.u.ms, timeGetTime());
  // A size smaller than MMTIME is refused.
  EXPECT_EQ(timeGetSystemTime(&t, 2), MMSYSERR_INVALPARAM);
}

TEST_F(Stepped, RefusesTimersThatCannotRun) {
  EXPECT_EQ(timeSetEvent(100, 0, nullptr, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(0, 0, record, 0, TIME_PERIODIC), 0u);
}

// The real timer thread: wait for ticks as events, not for time.
std::mutex realMutex;
std::condition_variable realCv;
int realTicks = 0;
// Atomic because realTick reads afterKill on the timer thread while the test thread sets it.
std::atomic<bool> afterKill{false};
std::atomic<bool> tickedAfterKill{false};
void realTick(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  if (afterKill) tickedAfterKill = true;
  std::lock_guard lock(realMutex);
  ++realTicks;
  realCv.notify_all();
}

TEST(RealTimer, RunsOnTheTimerThreadAndKillWaits) {
  UINT id = timeSetEvent(1, 1, realTick, 0, TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  {
    std::unique_lock lock(realMutex);
    // Waits for three ticks as events; the 20-second limit only keeps a stalled timer from hanging
    // the test.
    ASSERT_TRUE(realCv.wait_for(lock, std::chrono::seconds(20), [] { return realTicks >= 3; }));
  }
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  afterKill = true;  // nothing of the timer may run from here on
  {
    // A ManualClock made later keeps the real thread from firing anything.
    mmtimer::ManualClock clock;
    // A killed timer must not fire under stepped time either.
    clock.advance(1000);
  }
  EXPECT_FALSE(tickedAfterKill);
}

TEST(RealTimer, TimersMadeBeforeAManualClockKeepTheirTimeLeft) {
  ticks.clear();
  UINT id = timeSetEvent(3600000, 0, record, 7, TIME_ONESHOT);  // an hour: never on the real thread
  {
    mmtimer::ManualClock clock;
    // Up to 1000 ms is left for real time spent before the clock was made; the next 2000 ms passes
    // the due time.
    clock.advance(3599000);
    EXPECT_TRUE(ticks.empty());
    clock.advance(2000);
    EXPECT_EQ(ticks.size(), 1u);
  }
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOCANDO);
}
}  // namespace
