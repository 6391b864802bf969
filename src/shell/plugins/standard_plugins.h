#pragma once

#include "shell/core/plugin.h"

#include <memory>

namespace shell {

// The plugins the page reaches as "plugin:<name>|<command>".
std::unique_ptr<Plugin> opener_plugin();
std::unique_ptr<Plugin> dialog_plugin();
std::unique_ptr<Plugin> notification_plugin();
std::unique_ptr<Plugin> http_plugin();
std::unique_ptr<Plugin> updater_plugin();
std::unique_ptr<Plugin> process_plugin();

} // namespace shell
