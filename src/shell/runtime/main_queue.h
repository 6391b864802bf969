#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace shell {

// The one FIFO through which every thread hands work to the main loop: command answers and events
// run on the main thread in the order in which they were posted.
class MainQueue {
public:
  // `wake` asks the main loop to call drain() soon; it is called from any thread.
  explicit MainQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

  void post(std::function<void()> task);

  // Runs every queued task, on the main thread.
  void drain();

private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

} // namespace shell
