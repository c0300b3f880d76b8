// Test-only: a step that arms a simulator fault reads back that the step
// took it. A fault left armed (the code asked less often than the test
// meant, or a retry spent one meant for later) would otherwise decide a
// later read, which then fails, or passes, for a reason not its own.
#pragma once
#include <gtest/gtest.h>

#include "sim/driver.h"

namespace sim_test {

// Whether every fault armed on driver was taken; any left is dropped, so
// that the next read fails only by a fault armed for it.
inline ::testing::AssertionResult faultsSpent(sim::Driver& driver) {
  const int left = driver.armedFaults();
  driver.clearFaults();
  if (left == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << left << " armed fault(s) no request took";
}

}  // namespace sim_test
