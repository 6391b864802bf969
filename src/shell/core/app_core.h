#pragma once

#include "shell/core/app_handle.h"
#include "shell/core/backend.h"
#include "shell/core/context.h"
#include "shell/core/event_hub.h"
#include "shell/core/invoke.h"
#include "shell/core/plugin.h"
#include "shell/core/state_registry.h"
#include "shell/ipc/responder.h"
#include "shell/runtime/main_queue.h"
#include "shell/runtime/runtime.h"

#include <memory>
#include <string>
#include <vector>

namespace shell {

// The running application behind every AppHandle.
class AppCore {
public:
  AppCore(Context context, StateRegistry states, std::vector<std::unique_ptr<Plugin>> plugins,
          CommandHandler handler, std::unique_ptr<Backend> backend);
  AppCore(const AppCore&) = delete;
  AppCore& operator=(const AppCore&) = delete;

  AppHandle handle() { return AppHandle(*this); }

  const Context& context() const { return context_; }
  const StateRegistry& states() const { return states_; }
  Runtime& runtime() { return runtime_; }
  MainQueue& main_queue() { return main_queue_; }
  EventHub& events() { return events_; }
  Backend& backend() { return *backend_; }

  // The secret that every page message must carry; only the app's own top frame knows it.
  const std::string& invoke_key() const { return invoke_key_; }
  // Whether a parsed page message carries that key: only such a message speaks for the page.
  bool carries_invoke_key(const Json& message) const;

  // Handles one raw page message {key, cmd, args} on the main thread. `send` answers the page on
  // the main thread, exactly once. A message without the right key runs nothing; it is answered
  // at once with an error, so that no caller is left with a reply pending forever.
  void receive(const std::string& message, const Caller& caller, Responder::Send send);

  // Routes a call to a plugin or to the program's command handler.
  void route(Invoke invoke);

  // The plugin's body for an app-origin request that plugin_resource() names; null: 404.
  std::unique_ptr<ResourceStream> open_resource(const PluginResource& resource);

private:
  void route_plugin(Invoke& invoke);
  Plugin* find_plugin(std::string_view name) const;

  Context context_;
  StateRegistry states_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  CommandHandler handler_;
  std::unique_ptr<Backend> backend_;
  MainQueue main_queue_;
  EventHub events_;
  Runtime runtime_;
  std::string invoke_key_;
};

} // namespace shell
