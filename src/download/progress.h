#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace movra::download {

struct ProgressPayload {
  std::uint64_t id = 0;
  std::uint64_t loaded = 0;
  std::uint64_t total = 0;
  double speed = 0.0;
  std::uint64_t eta = 0;
};

inline constexpr std::chrono::milliseconds kProgressInterval{750};

// Whole seconds still needed for `total - loaded` bytes at `speed`, rounded up and saturated;
// 0 when nothing is measured yet or nothing is missing.
std::uint64_t eta_seconds(std::uint64_t total, std::uint64_t loaded, double speed);

// Counts the bytes of one transfer and decides when the page hears about them: at most once per
// interval, with the speed measured over the bytes since the previous report.
class ProgressMeter {
public:
  using Clock = std::chrono::steady_clock;

  ProgressMeter(std::uint64_t id, std::uint64_t loaded, std::uint64_t total, Clock::time_point now);

  // Counts `bytes` written at `now`; returns a report when one is due.
  std::optional<ProgressPayload> add(std::uint64_t bytes, Clock::time_point now);

  std::uint64_t loaded() const { return loaded_; }
  std::uint64_t total() const { return total_; }

  // The report after the file is in place: everything loaded, nothing left to measure.
  ProgressPayload finished() const { return {id_, loaded_, loaded_, 0.0, 0}; }

private:
  std::uint64_t id_;
  std::uint64_t loaded_;
  std::uint64_t total_;
  std::uint64_t window_bytes_ = 0;
  double speed_ = 0.0;
  Clock::time_point window_start_;
  Clock::time_point last_report_;
};

} // namespace movra::download
