#pragma once

#include "shell/core/plugin.h"

namespace shell {

// The built-in "event" set: page subscriptions to native events, and page-emitted events.
class EventCommands : public Plugin {
public:
  std::string_view name() const override { return "event"; }
  bool handle(Invoke& invoke) override;

private:
  static void listen(Invoke& invoke);
  static void unlisten(Invoke& invoke);
  static void emit(Invoke& invoke);
};

} // namespace shell
