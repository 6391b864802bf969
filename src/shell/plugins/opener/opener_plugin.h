#pragma once

#include "shell/core/plugin.h"

namespace shell {

// "opener": URLs and files opened with the user's applications, within the call's scopes, and
// the page's outgoing links routed through it.
class OpenerPlugin : public Plugin {
public:
  std::string_view name() const override { return "opener"; }
  void initialize(AppHandle app, const Json& settings) override;
  bool handle(Invoke& invoke) override;

private:
  static void open(Invoke& invoke, const char* key);
  static void reveal(Invoke& invoke);
};

} // namespace shell
