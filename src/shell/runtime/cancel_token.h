#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace shell {

// A cancellation flag shared by every copy of the token. A transfer that blocks in I/O registers a
// waker so that cancel() reaches it at once instead of at its next poll.
class CancelToken {
public:
  class Subscription;

  CancelToken();

  void cancel() const;
  bool cancelled() const;

  // Blocks until the token is cancelled or the timeout passes; true when cancelled.
  bool wait_for(std::chrono::milliseconds timeout) const;

  // Runs `waker` once on cancel(), on the cancelling thread, or at once when already cancelled.
  // The waker stays registered as long as the subscription lives.
  [[nodiscard]] Subscription on_cancel(std::function<void()> waker) const;

  bool same_as(const CancelToken& other) const { return state_ == other.state_; }

private:
  struct State;
  std::shared_ptr<State> state_;
};

class CancelToken::Subscription {
public:
  Subscription() = default;
  Subscription(std::shared_ptr<State> state, std::uint64_t id);
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription();

private:
  void reset();

  std::shared_ptr<State> state_;
  std::uint64_t id_ = 0;
};

} // namespace shell
