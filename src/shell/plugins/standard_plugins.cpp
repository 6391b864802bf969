#include "shell/plugins/standard_plugins.h"

#include "shell/plugins/dialog/dialog_plugin.h"
#include "shell/plugins/http/http_plugin.h"
#include "shell/plugins/notification/notification_plugin.h"
#include "shell/plugins/opener/opener_plugin.h"
#include "shell/plugins/process/process_plugin.h"
#include "shell/plugins/updater/updater_plugin.h"

namespace shell {

std::unique_ptr<Plugin> opener_plugin() {
  return std::make_unique<OpenerPlugin>();
}

std::unique_ptr<Plugin> dialog_plugin() {
  return std::make_unique<DialogPlugin>();
}

std::unique_ptr<Plugin> notification_plugin() {
  return std::make_unique<NotificationPlugin>();
}

std::unique_ptr<Plugin> http_plugin() {
  return std::make_unique<http::HttpPlugin>();
}

std::unique_ptr<Plugin> updater_plugin() {
  return std::make_unique<updater::UpdaterPlugin>();
}

std::unique_ptr<Plugin> process_plugin() {
  return std::make_unique<ProcessPlugin>();
}

} // namespace shell
