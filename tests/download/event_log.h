#pragma once

#include "download/download_events.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace movra::download::testing {

// Records emitted events as "name json" lines, in emission order.
class EventLog {
public:
  EmitFn emitter() {
    // Notifying under the lock keeps a waiter from destroying the log while this call runs.
    return [this](std::string event, shell::Json payload) {
      std::lock_guard lock(mutex_);
      lines_.push_back(event + " " + payload.dump());
      changed_.notify_all();
    };
  }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

  // Waits (bounded) until `count` final events have arrived; returns every line so far.
  std::vector<std::string> wait_finals(std::size_t count = 1) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(15), [&] { return finals() >= count; });
    return lines_;
  }

  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

private:
  std::size_t finals() const {
    std::size_t count = 0;
    for (const auto& line : lines_)
      count += line.starts_with("download:progress") ? 0 : 1;
    return count;
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> lines_;
};

} // namespace movra::download::testing
