#include "shell/platform/gtk/gtk.backend.h"

#include "shell/core/app_core.h"
#include "shell/core/context.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <stdexcept>

namespace shell {

std::unique_ptr<Backend> make_platform_backend(const std::vector<std::string>& arguments) {
  const bool automation =
      std::find(arguments.begin(), arguments.end(), "--automation") != arguments.end();
  return std::make_unique<gtk::GtkBackend>(automation);
}

namespace gtk {

namespace {

gboolean drain_main_queue(gpointer core) {
  static_cast<AppCore*>(core)->main_queue().drain();
  return G_SOURCE_REMOVE;
}

} // namespace

void GtkBackend::wake() {
  // Before the loop runs nobody listens; run() drains what was posted until then.
  if (AppCore* core = core_.load())
    g_main_context_invoke(nullptr, drain_main_queue, core);
}

void GtkBackend::run(AppHandle app) {
  if (!gtk_init_check(nullptr, nullptr))
    throw std::runtime_error("cannot show its window: a graphical session is needed, and no "
                             "display could be opened (DISPLAY or WAYLAND_DISPLAY)");
  core_ = &app.core();
  g_main_context_invoke(nullptr, drain_main_queue, core_.load());

  for (const WindowConfig& config : app.context().windows) {
    if (!config.create)
      continue;
    auto window = std::make_unique<MainWindow>(app, config, automation_, desktop_.page_scripts());
    window->on_destroyed([] { gtk_main_quit(); });
    windows_.emplace(config.label, std::move(window));
  }
  gtk_main();
}

void GtkBackend::quit() {
  for (auto& [label, window] : windows_)
    window->close();
}

void GtkBackend::evaluate(std::string_view window_label, const std::string& script) {
  if (const auto found = windows_.find(window_label); found != windows_.end())
    found->second->evaluate(script);
}

} // namespace gtk
} // namespace shell
