#pragma once

#include "shell/core/app_handle.h"
#include "shell/core/json.h"
#include "shell/ipc/responder.h"

#include <functional>
#include <string>

namespace shell {

// The calling page, as far as native code can tell.
struct Caller {
  std::string window_label;
  bool local_origin = false;
};

// One page call as handlers receive it: the command name, its argument object, the one-shot
// answer and the application.
struct Invoke {
  std::string command;
  Json args = Json::object();
  Responder responder;
  AppHandle app;
  Caller caller;
};

// The program's own command handler; false means "not mine", and the shell answers not-found.
using CommandHandler = std::function<bool(Invoke& invoke)>;

} // namespace shell
