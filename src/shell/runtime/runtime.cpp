#include "shell/runtime/runtime.h"

#include <pthread.h>

#include <utility>

namespace shell {

Runtime::Runtime(std::size_t min_workers, std::size_t max_workers) : max_workers_(max_workers) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < min_workers; ++i)
    start_worker();
  timer_thread_ = std::jthread([this] { run_timers(); });
}

Runtime::~Runtime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  has_work_.notify_all();
  timers_changed_.notify_all();
  timer_thread_ = {};
  workers_.clear();
}

void Runtime::spawn(Task task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    if (idle_ < queue_.size() && workers_.size() < max_workers_)
      start_worker();
  }
  has_work_.notify_one();
}

void Runtime::after(std::chrono::milliseconds delay, Task task) {
  {
    std::lock_guard lock(mutex_);
    timers_.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
  }
  timers_changed_.notify_one();
}

void Runtime::start_worker() {
  workers_.emplace_back([this] {
    pthread_setname_np(pthread_self(), "runtime-worker");
    work();
  });
}

void Runtime::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    has_work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_)
      return;
    Task task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

void Runtime::run_timers() {
  pthread_setname_np(pthread_self(), "runtime-timer");
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (timers_.empty()) {
      timers_changed_.wait(lock);
      continue;
    }
    auto first = timers_.begin();
    if (first->first > std::chrono::steady_clock::now()) {
      timers_changed_.wait_until(lock, first->first);
      continue;
    }
    Task task = std::move(first->second);
    timers_.erase(first);
    queue_.push_back(std::move(task));
    if (idle_ < queue_.size() && workers_.size() < max_workers_)
      start_worker();
    has_work_.notify_one();
  }
}

} // namespace shell
