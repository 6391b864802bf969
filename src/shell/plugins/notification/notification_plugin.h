#pragma once

#include "shell/core/plugin.h"

namespace shell {

// "notification": desktop notifications, allowed whenever a notification server answers.
// The desktop's notification calls may block, so they run on the runtime.
class NotificationPlugin : public Plugin {
public:
  std::string_view name() const override { return "notification"; }
  void initialize(AppHandle app, const Json& settings) override;
  bool handle(Invoke& invoke) override;

private:
  static void notify(Invoke& invoke);
};

} // namespace shell
