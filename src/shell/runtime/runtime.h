#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace shell {

using Task = std::function<void()>;

// Worker pool for asynchronous commands, download tasks and blocking file work. Downloads block a
// worker for their whole life, so the pool grows while every worker is busy instead of queueing a
// short command behind long transfers.
class Runtime {
public:
  explicit Runtime(std::size_t min_workers = 4, std::size_t max_workers = 64);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void spawn(Task task);

  // Runs `task` on a worker once `delay` has passed.
  void after(std::chrono::milliseconds delay, Task task);

private:
  void start_worker();
  void work();
  void run_timers();

  std::mutex mutex_;
  std::condition_variable has_work_;
  std::condition_variable timers_changed_;
  std::deque<Task> queue_;
  std::multimap<std::chrono::steady_clock::time_point, Task> timers_;
  std::vector<std::jthread> workers_;
  std::jthread timer_thread_;
  std::size_t idle_ = 0;
  std::size_t max_workers_;
  bool stopping_ = false;
};

} // namespace shell
