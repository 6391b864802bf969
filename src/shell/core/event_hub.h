#pragma once

#include "shell/core/json.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace shell {

// Page-side event subscriptions. Each listener is a callback id that a window's page registered;
// an event reaches the page as one call of its dispatch function with {event, payload, id}.
// Used on the main thread only.
class EventHub {
public:
  // Runs a script in a window's page.
  using Evaluate = std::function<void(const std::string& window_label, const std::string& script)>;

  explicit EventHub(Evaluate evaluate) : evaluate_(std::move(evaluate)) {}

  std::uint64_t listen(std::string event, std::string window_label, std::uint64_t handler);
  void unlisten(const std::string& event, std::uint64_t event_id);
  void deliver(const std::string& event, const Json& payload);

private:
  struct Listener {
    std::string event;
    std::string window_label;
    std::uint64_t handler;
    std::uint64_t id;
  };

  Evaluate evaluate_;
  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

// The page function that receives callbacks; see ui/src/shell/ipc.ts.
std::string callback_script(std::uint64_t handler, const Json& message);

} // namespace shell
