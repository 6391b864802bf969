/*
 * Checks the progress arithmetic without a real clock. eta_seconds is run over a table of edge
 * cases. ProgressMeter is fed byte counts at time points built from a zero epoch, so the report
 * interval and the window speed come out exact and nothing waits.
 */
#include "download/progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace movra::download {
namespace {

using namespace std::chrono_literals;
using Clock = ProgressMeter::Clock;

TEST(EtaSeconds, RoundsUpAndSaturates) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t total, loaded;
    double speed;
    std::uint64_t eta;
  };
  // 6000 bytes left at 1500/s is exactly 4; at 1400/s it is 4.29, rounded up to 5; one byte at
  // 1e9/s still gives 1. Zero speed, nothing left, or loaded past total give 0. A maximal total at
  // 1e-9/s saturates to the maximum, and a NaN speed gives 0.
  const Case cases[] = {
      {10'000, 4'000, 1500.0, 4},  {10'000, 4'000, 1400.0, 5},
      {10'000, 9'999, 1e9, 1},     {10'000, 4'000, 0.0, 0},
      {10'000, 10'000, 1500.0, 0}, {10'000, 12'000, 1500.0, 0},
      {kMax, 0, 1e-9, kMax},       {kMax, 0, std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(eta_seconds(c.total, c.loaded, c.speed), c.eta)
        << c.total << " " << c.loaded << " " << c.speed;
}

TEST(ProgressMeter, ReportsOncePerIntervalWithTheWindowSpeed) {
  const Clock::time_point start{};
  // Meter 7 starts with 1000 bytes already loaded of 11000, so each reported loaded includes them:
  // 1000 + 3 × 500 = 2500.
  ProgressMeter meter(7, 1000, 11'000, start);

  EXPECT_FALSE(meter.add(500, start + 100ms));
  EXPECT_FALSE(meter.add(500, start + 749ms));
  // Exactly one interval counts; the window covers both chunks.
  const auto first = meter.add(500, start + 750ms);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->id, 7u);
  EXPECT_EQ(first->loaded, 2500u);
  EXPECT_EQ(first->total, 11'000u);
  EXPECT_DOUBLE_EQ(first->speed, 1500.0 / 0.75);
  EXPECT_EQ(first->eta, 5u); // 8500 / 2000 = 4.25

  // This comes 250 ms after the first report, under the 750 ms interval, so nothing is reported.
  // The call at 2250 ms is 1500 ms after that report: 3000 bytes / 1.5 s = 2000/s, with 11000 −
  // 5500 = 5500 bytes left.
  EXPECT_FALSE(meter.add(3000, start + 1000ms));
  const auto second = meter.add(0, start + 2250ms);
  ASSERT_TRUE(second);
  EXPECT_DOUBLE_EQ(second->speed, 2000.0); // 3000 bytes over the 1.5 s since the last report
  EXPECT_EQ(second->eta, 3u);              // 5500 / 2000 = 2.75
}

TEST(ProgressMeter, FinishedReportHasNothingLeft) {
  // A total of 0 is replaced in the finished report by the bytes loaded, 4096, and speed and eta
  // drop to zero.
  ProgressMeter meter(1, 0, 0, Clock::time_point{});
  meter.add(4096, Clock::time_point{} + 10ms);
  const ProgressPayload last = meter.finished();
  EXPECT_EQ(last.loaded, 4096u);
  EXPECT_EQ(last.total, 4096u);
  EXPECT_EQ(last.speed, 0.0);
  EXPECT_EQ(last.eta, 0u);
}

} // namespace
} // namespace movra::download
