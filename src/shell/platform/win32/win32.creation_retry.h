#pragma once

#include <chrono>
#include <optional>

namespace shell::win32 {

// When a web view that would not come up is tried again, and when the user is told instead. The
// runtime refuses for a while when the browser processes of a program that has just ended (after
// an update, a crash or a quick restart) still hold the profile; the delays grow so that a
// runtime that is really broken is not hammered.
class CreationRetry {
public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::milliseconds kFirstDelay{250};
  static constexpr std::chrono::milliseconds kLongestDelay{4000};
  static constexpr std::chrono::milliseconds kGiveUpAfter{15000};

  // The wait before the next try after a failure at `now`; nothing once the failures in a row
  // have lasted kGiveUpAfter.
  std::optional<std::chrono::milliseconds> after_failure(Clock::time_point now);
  // The web view came up: a later failure begins a new series.
  void succeeded();

private:
  std::optional<Clock::time_point> first_failure_;
  std::chrono::milliseconds next_delay_ = kFirstDelay;
};

} // namespace shell::win32
