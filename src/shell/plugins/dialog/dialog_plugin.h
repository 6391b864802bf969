#pragma once

#include "shell/core/plugin.h"

namespace shell {

// "dialog": message dialogs and the file pickers, modal to the calling window.
class DialogPlugin : public Plugin {
public:
  std::string_view name() const override { return "dialog"; }
  bool handle(Invoke& invoke) override;

private:
  static void message(Invoke& invoke);
  static void choose(Invoke& invoke, bool save);
};

} // namespace shell
