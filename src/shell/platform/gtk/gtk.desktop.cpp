#include "shell/platform/gtk/gtk.desktop.h"

namespace shell::gtk {

void GtkDesktop::add_page_script(std::string script) {
  page_scripts_.push_back(std::move(script));
}

GtkWindow* GtkDesktop::find_window(std::string_view label) const {
  const auto found = windows_.find(label);
  return found != windows_.end() ? found->second->gtk_window() : nullptr;
}

std::vector<std::string> GtkDesktop::window_labels() {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_)
    if (window->gtk_window())
      labels.push_back(label);
  return labels;
}

std::string take_error_message(GError* error) {
  if (!error)
    return "unknown error";
  std::string message = error->message;
  g_error_free(error);
  return message;
}

} // namespace shell::gtk
