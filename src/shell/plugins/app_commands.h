#pragma once

#include "shell/core/plugin.h"

namespace shell {

// The built-in "app" set: what the page may ask about the application itself.
class AppCommands : public Plugin {
public:
  std::string_view name() const override { return "app"; }
  bool handle(Invoke& invoke) override;
};

} // namespace shell
