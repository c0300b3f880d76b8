// Timers on the stepped 100 ms tick: first firing on the first tick after
// the period, deleting timers (itself or others) from handlers, and timers
// going with their owner.
#include <gtest/gtest.h>

#include <memory>

#include "platform/kit/form.h"
#include "platform/kit/harness.h"
#include "platform/kit/timer.h"

namespace {
using kit::test::Harness;

TEST(Timer, FiresOnTheFirstTickAfterItsPeriod) {
  Harness& h = Harness::instance();
  struct Case {
    long period;
    std::vector<int> firesAt;  // tick numbers within the first 12
  };
  const Case cases[] = {{100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, {250, {3, 6, 9, 12}}, {1000, {10}},
                        {6000, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    std::vector<int> fired;
    int tick = 0;
    zTimer t(nullptr, [&] { return fired.push_back(tick), 0; }, c.period);
    for (tick = 1; tick <= 12; ++tick) h.step();
    EXPECT_EQ(fired, c.firesAt);
  }
}

TEST(Timer, HandlersMayDeleteAnyTimer) {
  Harness& h = Harness::instance();
  std::unique_ptr<zTimer> a, b, c;
  int aRuns = 0, bRuns = 0, cRuns = 0;
  a = std::make_unique<zTimer>(nullptr, [&] { return ++aRuns, b.reset(), 0; }, 100);   // deletes the next one
  b = std::make_unique<zTimer>(nullptr, [&] { return ++bRuns, 0; }, 100);
  c = std::make_unique<zTimer>(nullptr, [&] { return ++cRuns, c.reset(), 0; }, 100);  // deletes itself
  h.step(3);
  EXPECT_EQ(aRuns, 3);
  EXPECT_EQ(bRuns, 0);
  EXPECT_EQ(cRuns, 1);
  EXPECT_EQ(c, nullptr);
  // A timer made by a handler waits for its own period.
  std::unique_ptr<zTimer> later;
  int laterRuns = 0;
  a = std::make_unique<zTimer>(nullptr, [&] {
    if (!later) later = std::make_unique<zTimer>(nullptr, [&] { return ++laterRuns, 0; }, 100);
    return 0;
  }, 100);
  h.step();
  EXPECT_EQ(laterRuns, 0);
  h.step();
  EXPECT_EQ(laterRuns, 1);
}

TEST(Timer, GoesWithItsOwnerWindow) {
  Harness& h = Harness::instance();
  int before = kit::liveTimerCount();
  int runs = 0;
  {
    zFormDialog page(nullptr, 200);
    new zTimer(&page, [&] { return ++runs, 0; }, 100);  // left for the window to delete
    h.step();
    EXPECT_EQ(runs, 1);
  }
  EXPECT_EQ(kit::liveTimerCount(), before);
  h.step();
  EXPECT_EQ(runs, 1);
}
}  // namespace
