#pragma once

#include "shell/core/json.h"
#include "shell/core/state_registry.h"

#include <functional>
#include <string>

namespace shell {

class AppCore;
class Runtime;
struct Context;

// A cheap, copyable reference to the running application, valid on every thread until the
// process ends.
class AppHandle {
public:
  explicit AppHandle(AppCore& core) : core_(&core) {}

  template <class T> T* state() const { return states().get<T>(); }

  Runtime& runtime() const;
  const Context& context() const;

  // Delivers an event to every listener of every page; callable from any thread. Events and
  // command answers reach the page in the order in which they were posted.
  void emit(std::string event, Json payload) const;

  // Runs `task` on the main thread, after everything posted before it.
  void post_to_main(std::function<void()> task) const;

  AppCore& core() const { return *core_; }

private:
  const StateRegistry& states() const;

  AppCore* core_;
};

} // namespace shell
