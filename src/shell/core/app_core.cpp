#include "shell/core/app_core.h"

#include "shell/acl/authority.h"
#include "shell/core/invoke_key.h"

#include <utility>

namespace shell {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
// Neither text may say anything about the key a caller should have sent.
constexpr const char* kCallWithoutKey = "call refused: it does not carry this process's key";
constexpr const char* kMalformedCall = "call refused: not a {key, cmd, args} object";

} // namespace

AppCore::AppCore(Context context, StateRegistry states,
                 std::vector<std::unique_ptr<Plugin>> plugins, CommandHandler handler,
                 std::unique_ptr<Backend> backend)
    : context_(std::move(context)), states_(std::move(states)), plugins_(std::move(plugins)),
      handler_(std::move(handler)), backend_(std::move(backend)),
      main_queue_([this] { backend_->wake(); }),
      events_([this](const PageCallback& callback) { backend_->call_back(callback); }),
      invoke_key_(make_invoke_key()) {
  for (auto& plugin : plugins_) {
    const auto found = context_.plugins.is_object() ? context_.plugins.find(plugin->name())
                                                    : context_.plugins.end();
    const Json settings = found != context_.plugins.end() ? *found : Json();
    plugin->initialize(handle(), settings);
  }
}

void AppCore::receive(const std::string& message, const Caller& caller, Responder::Send send) {
  const Json parsed = Json::parse(message, nullptr, false);
  if (!parsed.is_object()) {
    send(false, kMalformedCall);
    return;
  }
  if (!carries_invoke_key(parsed)) {
    send(false, kCallWithoutKey);
    return;
  }
  const auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) {
    send(false, kMalformedCall);
    return;
  }

  Invoke invoke{cmd->get<std::string>(), Json::object(), {}, handle(), caller, {}, {}};
  if (const auto args = parsed.find("args"); args != parsed.end() && args->is_object())
    invoke.args = *args;
  // The sender holds page objects that may be released on the main thread only, so it moves
  // into the main-queue task instead of dying with the last Responder copy on a worker.
  auto sender = std::make_shared<Responder::Send>(std::move(send));
  invoke.responder = Responder([this, sender](bool ok, const Json& value) {
    main_queue_.post([send = std::move(*sender), ok, value] { send(ok, value); });
  });
  route(std::move(invoke));
}

bool AppCore::carries_invoke_key(const Json& message) const {
  if (!message.is_object())
    return false;
  const auto key = message.find("key");
  return key != message.end() && key->is_string() &&
         is_invoke_key(key->get_ref<const std::string&>(), invoke_key_);
}

void AppCore::route(Invoke invoke) {
  if (invoke.command.starts_with(kPluginPrefix)) {
    route_plugin(invoke);
    return;
  }
  if (!invoke.caller.local_origin) {
    invoke.responder.reject(invoke.command + " not allowed on this origin");
    return;
  }
  const std::string name = invoke.command;
  const Responder responder = invoke.responder;
  if (!handler_ || !handler_(invoke))
    responder.reject("command " + name + " not found");
}

void AppCore::route_plugin(Invoke& invoke) {
  const std::string full = invoke.command;
  const auto rest = std::string_view(full).substr(kPluginPrefix.size());
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos) {
    invoke.responder.reject("command " + full + " not found");
    return;
  }
  const std::string set(rest.substr(0, bar));
  Plugin* plugin = find_plugin(set);
  if (!plugin) {
    invoke.responder.reject("plugin " + set + " not found");
    return;
  }
  acl::Decision decision;
  if (context_.authority)
    decision = context_.authority->check(full, set, invoke.caller);
  if (!decision.allowed) {
    invoke.responder.reject(full + " not allowed by the access control list");
    return;
  }
  invoke.command = std::string(rest.substr(bar + 1));
  invoke.scope = std::move(decision.scope);
  invoke.global_scope = std::move(decision.global_scope);
  const Responder responder = invoke.responder;
  if (!plugin->handle(invoke))
    responder.reject("command " + std::string(rest.substr(bar + 1)) + " not found");
}

std::unique_ptr<ResourceStream> AppCore::open_resource(const PluginResource& resource) {
  Plugin* plugin = find_plugin(resource.plugin);
  return plugin ? plugin->open_resource(resource.path) : nullptr;
}

Plugin* AppCore::find_plugin(std::string_view name) const {
  for (const auto& plugin : plugins_)
    if (plugin->name() == name)
      return plugin.get();
  return nullptr;
}

Runtime& AppHandle::runtime() const {
  return core_->runtime();
}

const Context& AppHandle::context() const {
  return core_->context();
}

const StateRegistry& AppHandle::states() const {
  return core_->states();
}

void AppHandle::emit(std::string event, Json payload) const {
  AppCore* core = core_;
  core->main_queue().post([core, event = std::move(event), payload = std::move(payload)] {
    core->events().deliver(event, payload);
  });
}

void AppHandle::post_to_main(std::function<void()> task) const {
  core_->main_queue().post(std::move(task));
}

} // namespace shell
