#pragma once

#include "shell/core/app.h"
#include "shell/core/backend.h"
#include "shell/core/context.h"
#include "shell/core/invoke.h"
#include "shell/core/plugin.h"
#include "shell/core/state_registry.h"

#include <memory>
#include <vector>

namespace shell {

// Collects plugins, managed state and the command handler before the application exists.
class Builder {
public:
  Builder& plugin(std::unique_ptr<Plugin> plugin);

  template <class T> Builder& manage(std::shared_ptr<T> state) {
    states_.manage(std::move(state));
    return *this;
  }

  Builder& invoke_handler(CommandHandler handler);

  // Builds the application on this thread: its runtime, the built-in command sets and the
  // registered plugins. Windows are created only when the app runs.
  App build(Context context, std::unique_ptr<Backend> backend);

private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  StateRegistry states_;
  CommandHandler handler_;
};

} // namespace shell
