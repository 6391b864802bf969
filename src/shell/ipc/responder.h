#pragma once

#include "shell/core/json.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace shell {

// Answers one page call exactly once, from any thread. The answer travels through the main queue,
// so it reaches the page after every event that was emitted before it.
class Responder {
public:
  // `send` receives (ok, value) on the main thread: the result, or the error as a JSON string.
  using Send = std::function<void(bool ok, const Json& value)>;

  Responder() = default;
  explicit Responder(Send send);

  void resolve(Json value) const;
  void reject(std::string message) const;

  bool answered() const;

private:
  void answer(bool ok, Json value) const;

  struct Shared {
    Send send;
    std::atomic<bool> answered{false};
  };
  std::shared_ptr<Shared> shared_;
};

} // namespace shell
