#include "shell/platform/win32/win32.creation_retry.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using shell::win32::CreationRetry;
using namespace std::chrono_literals;

// Failures in a row, each at the time its try ended: the delays grow to a bound, and the user is
// told only once the failures have lasted about 15 s.
TEST(CreationRetry, DelaysGrowUntilTheFailuresHaveLastedFifteenSeconds) {
  const struct {
    std::chrono::milliseconds failed_at;
    std::optional<std::chrono::milliseconds> delay;
  } series[] = {
      {0ms, 250ms},      {300ms, 500ms},    {850ms, 1000ms},
      {1900ms, 2000ms},  {3950ms, 4000ms},  {8000ms, 4000ms},
      {12050ms, 4000ms}, {14999ms, 4000ms}, {15000ms, std::nullopt},
  };
  CreationRetry retry;
  const auto start = CreationRetry::Clock::now();
  for (const auto& [failed_at, delay] : series) {
    SCOPED_TRACE(failed_at.count());
    EXPECT_EQ(retry.after_failure(start + failed_at), delay);
  }
}

// A web view that came up begins a new series: a later failure, even long after the first
// series began, is tried again at once rather than reported.
TEST(CreationRetry, ASuccessBeginsANewSeries) {
  CreationRetry retry;
  const auto start = CreationRetry::Clock::now();
  retry.after_failure(start);
  retry.after_failure(start + 1s);
  retry.succeeded();
  EXPECT_EQ(retry.after_failure(start + 60s), 250ms);
  EXPECT_EQ(retry.after_failure(start + 61s), 500ms);
}

} // namespace
