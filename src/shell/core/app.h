#pragma once

#include "shell/core/app_core.h"

#include <memory>

namespace shell {

class App {
public:
  explicit App(std::unique_ptr<AppCore> core) : core_(std::move(core)) {}

  AppHandle handle() { return core_->handle(); }

  // Runs the main loop until the last window closes, then ends the process at once: transfers
  // still running on the runtime are abandoned rather than joined.
  [[noreturn]] void run();

private:
  std::unique_ptr<AppCore> core_;
};

} // namespace shell
