/*
 * Sends desktop notifications through libnotify. Both entry points hold notification_mutex_ and
 * call server_answers, which initialises libnotify on first use and asks the server for its info.
 * A failed init or a missing answer means notifications are unavailable. notify then sets the
 * optional app name and shows one notification.
 */
#include "shell/platform/gtk/gtk.desktop.h"

#include <libnotify/notify.h>

namespace shell::gtk {

namespace {

// Call with the notification mutex held.
bool server_answers() {
  if (!notify_is_initted() && !notify_init(g_get_prgname() ? g_get_prgname() : "movra"))
    return false;
  char* name = nullptr;
  char* vendor = nullptr;
  char* version = nullptr;
  char* protocol_version = nullptr;
  // Only whether the server answered matters; the four strings are freed at once, and g_free
  // ignores any that stayed null.
  const gboolean answered = notify_get_server_info(&name, &vendor, &version, &protocol_version);
  for (char* text : {name, vendor, version, protocol_version})
    g_free(text);
  return answered;
}

const char* or_null(const std::string& text) {
  // An empty body or icon is passed as null, so libnotify leaves it out.
  return text.empty() ? nullptr : text.c_str();
}

} // namespace

bool GtkDesktop::notifications_available() {
  std::lock_guard lock(notification_mutex_);
  return server_answers();
}

Failure GtkDesktop::notify(const DesktopNotification& request) {
  std::lock_guard lock(notification_mutex_);
  if (!server_answers())
    return "no notification server answers on the session bus";
  if (!request.app_name.empty())
    notify_set_app_name(request.app_name.c_str());
  GObjectPtr<NotifyNotification> notification(
      notify_notification_new(request.title.c_str(), or_null(request.body), or_null(request.icon)));
  GError* error = nullptr;
  if (!notify_notification_show(notification.get(), &error))
    return take_error_message(error);
  return std::nullopt;
}

} // namespace shell::gtk
