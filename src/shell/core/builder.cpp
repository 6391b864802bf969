#include "shell/core/builder.h"

#include "shell/plugins/app_commands.h"
#include "shell/plugins/event_commands.h"
#include "shell/plugins/path/path_commands.h"
#include "shell/plugins/window/window_commands.h"

namespace shell {

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

App Builder::build(Context context, std::unique_ptr<Backend> backend) {
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(std::make_unique<AppCommands>());
  plugins.push_back(std::make_unique<EventCommands>());
  plugins.push_back(std::make_unique<PathCommands>());
  plugins.push_back(std::make_unique<WindowCommands>());
  for (auto& plugin : plugins_)
    plugins.push_back(std::move(plugin));
  plugins_.clear();
  return App(std::make_unique<AppCore>(std::move(context), std::move(states_), std::move(plugins),
                                       std::move(handler_), std::move(backend)));
}

} // namespace shell
