#pragma once

#include "shell/core/plugin.h"

namespace shell {

// The built-in "path" set: path text operations and the user's well-known folders.
class PathCommands : public Plugin {
public:
  std::string_view name() const override { return "path"; }
  bool handle(Invoke& invoke) override;

private:
  static void resolve_directory(Invoke& invoke);
  static void join_or_resolve(Invoke& invoke);
  static bool one_path_command(Invoke& invoke);
};

} // namespace shell
