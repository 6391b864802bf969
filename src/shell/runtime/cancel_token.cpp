#include "shell/runtime/cancel_token.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

namespace shell {

struct CancelToken::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool cancelled = false;
  std::uint64_t next_waker = 1;
  std::map<std::uint64_t, std::function<void()>> wakers;
};

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

// Wakers run under the lock so that a subscription's owner never sees its waker running after the
// subscription is gone; wakers therefore must not touch the token.
void CancelToken::cancel() const {
  std::lock_guard lock(state_->mutex);
  if (state_->cancelled)
    return;
  state_->cancelled = true;
  state_->changed.notify_all();
  for (auto& [id, waker] : state_->wakers)
    waker();
}

bool CancelToken::cancelled() const {
  std::lock_guard lock(state_->mutex);
  return state_->cancelled;
}

bool CancelToken::wait_for(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [&] { return state_->cancelled; });
}

CancelToken::Subscription CancelToken::on_cancel(std::function<void()> waker) const {
  std::unique_lock lock(state_->mutex);
  if (state_->cancelled) {
    lock.unlock();
    waker();
    return {};
  }
  const auto id = state_->next_waker++;
  state_->wakers.emplace(id, std::move(waker));
  return Subscription(state_, id);
}

CancelToken::Subscription::Subscription(std::shared_ptr<State> state, std::uint64_t id)
    : state_(std::move(state)), id_(id) {}

CancelToken::Subscription::Subscription(Subscription&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

CancelToken::Subscription& CancelToken::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    reset();
    state_ = std::move(other.state_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

CancelToken::Subscription::~Subscription() {
  reset();
}

void CancelToken::Subscription::reset() {
  if (!state_)
    return;
  std::lock_guard lock(state_->mutex);
  state_->wakers.erase(id_);
  state_.reset();
}

} // namespace shell
