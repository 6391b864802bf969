#pragma once

#include "shell/core/desktop.h"
#include "shell/platform/gtk/gtk.window.h"

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace shell::gtk {

using WindowMap = std::map<std::string, std::unique_ptr<MainWindow>, std::less<>>;

// Moves `value` into a C callback's user data; `take_back` reclaims it in the callback.
template <class T> gpointer hand_over(T value) {
  return std::make_unique<T>(std::move(value)).release();
}

template <class T> std::unique_ptr<T> take_back(gpointer data) {
  return std::unique_ptr<T>(static_cast<T*>(data));
}

// Gives `value` to `object`, which destroys it together with itself.
template <class T> T& attach(gpointer object, const char* key, T value) {
  auto owned = std::make_unique<T>(std::move(value));
  T& kept = *owned;
  g_object_set_data_full(G_OBJECT(object), key, owned.release(),
                         [](gpointer data) { take_back<T>(data); });
  return kept;
}

// The desktop of a GTK session: GTK dialogs, GIO for opening, D-Bus for the file manager,
// libnotify for notifications.
class GtkDesktop : public Desktop {
public:
  explicit GtkDesktop(WindowMap& windows) : windows_(windows) {}

  void add_page_script(std::string script) override;
  const std::vector<std::string>& page_scripts() const { return page_scripts_; }

  void show_message(MessageDialog dialog, ButtonPressed pressed) override;
  void choose_files(FileDialog dialog, FilesChosen chosen) override;
  void open(std::string target, std::string with, Done done) override;
  void reveal(std::vector<std::string> paths, Done done) override;
  bool notifications_available() override;
  Failure notify(const DesktopNotification& notification) override;
  std::vector<std::string> window_labels() override;
  std::optional<WindowState> window_state(std::string_view label) override;
  Failure restart() override;

private:
  GtkWindow* find_window(std::string_view label) const;
  void open_with(const std::string& target, const std::string& with, Done done);

  WindowMap& windows_;
  std::vector<std::string> page_scripts_;
  std::mutex notification_mutex_; // libnotify keeps unguarded global state
};

// The message of a GError, which it frees.
std::string take_error_message(GError* error);

} // namespace shell::gtk
