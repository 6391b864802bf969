#include "shell/platform/win32/win32.creation_retry.h"

#include <algorithm>

namespace shell::win32 {

std::optional<std::chrono::milliseconds> CreationRetry::after_failure(Clock::time_point now) {
  if (!first_failure_)
    first_failure_ = now;
  if (now - *first_failure_ >= kGiveUpAfter)
    return std::nullopt;
  const auto delay = next_delay_;
  next_delay_ = std::min(next_delay_ * 2, kLongestDelay);
  return delay;
}

void CreationRetry::succeeded() {
  first_failure_.reset();
  next_delay_ = kFirstDelay;
}

} // namespace shell::win32
