#include "shell/plugins/app_commands.h"

#include "shell/core/context.h"

namespace shell {

bool AppCommands::handle(Invoke& invoke) {
  const Context& context = invoke.app.context();
  if (invoke.command == "version")
    invoke.responder.resolve(context.package.version_text);
  else if (invoke.command == "name")
    invoke.responder.resolve(context.package.name);
  else if (invoke.command == "identifier")
    invoke.responder.resolve(context.identifier);
  else
    return false;
  return true;
}

} // namespace shell
