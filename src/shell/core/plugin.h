#pragma once

#include "shell/core/app_handle.h"
#include "shell/core/invoke.h"
#include "shell/core/json.h"

#include <string_view>

namespace shell {

// A named set of commands that the page reaches as "plugin:<name>|<command>".
class Plugin {
public:
  virtual ~Plugin() = default;

  virtual std::string_view name() const = 0;

  // Called once when the application is built, with the plugin's settings (null when none).
  virtual void initialize(AppHandle app, const Json& settings) {
    (void)app;
    (void)settings;
  }

  // Runs `invoke.command`; false when the plugin has no such command.
  virtual bool handle(Invoke& invoke) = 0;
};

} // namespace shell
