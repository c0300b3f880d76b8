// Generated tests (RapidCheck under GoogleTest) with the run's size chosen
// by the test and its seed fixed, so that CI checks the same sequences on
// every run and a failure names the seed that replays it.
//
//   PELORA_PROPERTY_SEED   a number, or "random" for a fresh seed (default: fixed)
//   PELORA_PROPERTY_RUNS   how many cases each property runs (default: the test's own)
//
// A long run: PELORA_PROPERTY_SEED=random PELORA_PROPERTY_RUNS=5000 ctest -R Property
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

namespace pelora::testing {

inline constexpr std::uint64_t kPropertySeed = 20261217;

inline std::uint64_t propertySeed() {
  const char* text = std::getenv("PELORA_PROPERTY_SEED");
  if (text == nullptr || *text == '\0') return kPropertySeed;
  if (std::string(text) == "random") return std::random_device{}() * 0x100000001ull + std::random_device{}();
  return std::strtoull(text, nullptr, 10);
}

inline int propertyRuns(int own) {
  const char* text = std::getenv("PELORA_PROPERTY_RUNS");
  if (text == nullptr || *text == '\0') return own;
  const int runs = std::atoi(text);
  return runs > 0 ? runs : own;
}

// Checks the property `runs` times (sizes up to `maxSize`) and fails the
// current test with RapidCheck's report, the shrunk case and the seed.
template <typename Testable>
void checkProperty(int runs, int maxSize, Testable&& testable) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  rc::detail::TestMetadata metadata;
  metadata.id = std::string(info->test_suite_name()) + "/" + info->name();
  metadata.description = info->name();
  rc::detail::TestParams params;
  params.seed = propertySeed();
  params.maxSuccess = propertyRuns(runs);
  params.maxSize = maxSize;
  std::cout << "property " << metadata.id << ": seed " << params.seed << ", " << params.maxSuccess
            << " cases (PELORA_PROPERTY_SEED=" << params.seed << " replays them)" << std::endl;
  const auto result = rc::detail::checkTestable(std::forward<Testable>(testable), metadata, params);
  if (!result.template is<rc::detail::SuccessResult>()) {
    std::ostringstream report;
    rc::detail::printResultMessage(result, report);
    FAIL() << report.str() << "\nseed " << params.seed << " (PELORA_PROPERTY_SEED=" << params.seed << ")";
  }
}

}  // namespace pelora::testing
