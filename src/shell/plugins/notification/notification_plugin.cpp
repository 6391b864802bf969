#include "shell/plugins/notification/notification_plugin.h"

#include "shell/core/app_core.h"
#include "shell/plugins/args.h"
#include "shell/plugins/notification/notification_script.h"

namespace shell {

namespace {

Json permission(bool available) {
  return available ? "granted" : "denied";
}

} // namespace

void NotificationPlugin::initialize(AppHandle app, const Json&) {
  app.core().backend().desktop().add_page_script(notification::notification_script());
}

bool NotificationPlugin::handle(Invoke& invoke) {
  const std::string& command = invoke.command;
  if (command == "notify") {
    notify(invoke);
    return true;
  }
  const bool as_bool = command == "is_permission_granted";
  if (!as_bool && command != "request_permission" && command != "permission_state")
    return false;
  Desktop* desktop = &invoke.app.core().backend().desktop();
  invoke.app.runtime().spawn([desktop, as_bool, responder = invoke.responder] {
    const bool available = desktop->notifications_available();
    responder.resolve(as_bool ? Json(available) : permission(available));
  });
  return true;
}

void NotificationPlugin::notify(Invoke& invoke) {
  const Json& options = invoke.args.value("options", Json());
  const std::string* title = options.is_object() ? string_arg(options, "title") : nullptr;
  if (!title) {
    invoke.responder.reject(invalid_args(invoke.command, "options with a text as `title`"));
    return;
  }
  DesktopNotification notification;
  notification.app_name = invoke.app.context().product_name;
  notification.title = *title;
  if (const std::string* body = string_arg(options, "body"))
    notification.body = *body;
  if (const std::string* icon = string_arg(options, "icon"))
    notification.icon = *icon;
  Desktop* desktop = &invoke.app.core().backend().desktop();
  invoke.app.runtime().spawn(
      [desktop, notification = std::move(notification), responder = invoke.responder] {
        if (const Failure failure = desktop->notify(notification))
          responder.reject(*failure);
        else
          responder.resolve(nullptr);
      });
}

} // namespace shell
