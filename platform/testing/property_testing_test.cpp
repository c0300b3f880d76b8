// The property runner: a fixed seed gives the same cases every run, and a
// failing property fails its test with the shrunk case and the seed.
#include "platform/testing/property_testing.h"

#include <gtest/gtest-spi.h>

#include <vector>

namespace {

std::vector<int> drawn(int runs) {
  std::vector<int> seen;
  pelora::testing::checkProperty(runs, 100, [&] { seen.push_back(*rc::gen::inRange(0, 1000000)); });
  return seen;
}

TEST(PropertyTesting, TheFixedSeedDrawsTheSameCasesEveryRun) {
  const auto first = drawn(20);
  EXPECT_EQ(first.size(), 20u);
  EXPECT_EQ(drawn(20), first);
}

TEST(PropertyTesting, AFailureIsShrunkAndNamesItsSeed) {
  EXPECT_FATAL_FAILURE(
      pelora::testing::checkProperty(200, 100, [] {
        const int n = *rc::gen::inRange(0, 1000);
        RC_ASSERT(n < 500);
      }),
      "500");
  EXPECT_FATAL_FAILURE(pelora::testing::checkProperty(200, 100, [] { RC_ASSERT(*rc::gen::inRange(0, 10) < 0); }),
                       "PELORA_PROPERTY_SEED=");
}

}  // namespace
