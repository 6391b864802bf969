#pragma once

#include "shell/core/plugin.h"

namespace shell {

// "process": restarting the program, as after an update. Ending it is not offered.
class ProcessPlugin : public Plugin {
public:
  std::string_view name() const override { return "process"; }
  bool handle(Invoke& invoke) override;
};

} // namespace shell
