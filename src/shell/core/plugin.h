#pragma once

#include "shell/core/app_handle.h"
#include "shell/core/invoke.h"
#include "shell/core/json.h"
#include "shell/core/resource_stream.h"

#include <memory>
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

  // The body for an app-origin request of "/.plugin/<name>/<path>"; null when there is none, which
  // the engine gets as 404. Called on any thread; must not block.
  virtual std::unique_ptr<ResourceStream> open_resource(std::string_view path) {
    (void)path;
    return nullptr;
  }
};

} // namespace shell
