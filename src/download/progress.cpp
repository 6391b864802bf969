/*
 * Turns the byte counts of one transfer into throttled progress reports. `add` adds up bytes, and
 * once the report interval has passed it measures speed over the bytes of that window and derives
 * the remaining seconds with `eta_seconds`.
 */
#include "download/progress.h"

#include <cmath>
#include <limits>

namespace movra::download {

std::uint64_t eta_seconds(std::uint64_t total, std::uint64_t loaded, double speed) {
  // The negated comparison also catches a NaN speed. Before the first measurement the speed is 0,
  // so this returns 0.
  if (!(speed > 0.0) || total <= loaded)
    return 0;
  // For example, 1000 bytes missing at 300 B/s gives ceil(3.33) = 4 seconds.
  const double seconds = std::ceil(static_cast<double>(total - loaded) / speed);
  // 2^64 as a double; anything at or above it does not fit and saturates.
  constexpr double kLimit = 18446744073709551616.0;
  if (!(seconds < kLimit))
    return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(seconds);
}

ProgressMeter::ProgressMeter(std::uint64_t id, std::uint64_t loaded, std::uint64_t total,
                             Clock::time_point now)
    : id_(id), loaded_(loaded), total_(total), window_start_(now), last_report_(now) {}

std::optional<ProgressPayload> ProgressMeter::add(std::uint64_t bytes, Clock::time_point now) {
  loaded_ += bytes;
  window_bytes_ += bytes;
  if (now - last_report_ < kProgressInterval)
    return std::nullopt;
  const std::chrono::duration<double> window = now - window_start_;
  // A window of zero length keeps the previous speed instead of dividing by zero.
  if (window.count() > 0.0)
    speed_ = static_cast<double>(window_bytes_) / window.count();
  window_start_ = now;
  window_bytes_ = 0;
  last_report_ = now;
  return ProgressPayload{id_, loaded_, total_, speed_, eta_seconds(total_, loaded_, speed_)};
}

} // namespace movra::download
