#pragma once

#include "shell/core/plugin.h"

namespace shell {

// The built-in "window" set: what the page may ask about a window. Nothing here changes one.
class WindowCommands : public Plugin {
public:
  std::string_view name() const override { return "window"; }
  bool handle(Invoke& invoke) override;
};

} // namespace shell
