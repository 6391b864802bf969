#include "shell/plugins/process/process_plugin.h"

#include "shell/core/app_core.h"

namespace shell {

bool ProcessPlugin::handle(Invoke& invoke) {
  if (invoke.command != "restart")
    return false;
  // On success the process ends and the page never hears back.
  if (const Failure failure = invoke.app.core().backend().desktop().restart())
    invoke.responder.reject("cannot restart: " + *failure);
  return true;
}

} // namespace shell
