#pragma once

#include <string>

namespace shell::notification {

// The page's web-style `Notification`: `permission` is "default" until the page asks, then the
// plugin's answer; `requestPermission()` asks the plugin; `new Notification(title, options)`
// shows a desktop notification through it.
const std::string& notification_script();

} // namespace shell::notification
