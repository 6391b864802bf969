#include "shell/plugins/standard_plugins.h"

#include <string>

namespace shell {

namespace {

// A registered plugin whose commands are not built yet: every call is answered "not found".
class CommandlessPlugin : public Plugin {
public:
  explicit CommandlessPlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(Invoke&) override { return false; }

private:
  std::string name_;
};

} // namespace

std::unique_ptr<Plugin> opener_plugin() {
  return std::make_unique<CommandlessPlugin>("opener");
}
std::unique_ptr<Plugin> dialog_plugin() {
  return std::make_unique<CommandlessPlugin>("dialog");
}
std::unique_ptr<Plugin> notification_plugin() {
  return std::make_unique<CommandlessPlugin>("notification");
}
std::unique_ptr<Plugin> http_plugin() {
  return std::make_unique<CommandlessPlugin>("http");
}
std::unique_ptr<Plugin> updater_plugin() {
  return std::make_unique<CommandlessPlugin>("updater");
}
std::unique_ptr<Plugin> process_plugin() {
  return std::make_unique<CommandlessPlugin>("process");
}

} // namespace shell
