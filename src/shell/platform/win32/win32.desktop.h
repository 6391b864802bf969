#pragma once

#include "shell/core/app_handle.h"
#include "shell/core/desktop.h"
#include "shell/platform/win32/win32.balloon_icons.h"
#include "shell/platform/win32/win32.main_window.h"

#include <windows.h>

#include <shellapi.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::win32 {

using WindowMap = std::map<std::string, std::unique_ptr<MainWindow>, std::less<>>;

// The Windows desktop: task dialogs, the common file dialogs, the shell for opening and
// revealing, and balloons in the notification area as the notifications.
class Win32Desktop : public Desktop {
public:
  explicit Win32Desktop(WindowMap& windows) : windows_(windows) {}

  // Called once the main loop runs: dialogs show on it, and `tray_owner` receives the
  // notification icons' messages as LoopWindow::kNotificationIconMessage.
  void start(AppHandle app, HWND tray_owner);
  // Takes the notification icons away with the process.
  void stop();
  // Explorer started again with an empty notification area: the balloons have gone.
  void taskbar_created();
  // A message of the notification area about one of the icons.
  void notification_icon_event(WPARAM wparam, LPARAM lparam);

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
  HWND find_window(std::string_view label) const;
  // Modal dialogs run their own message loop, which must not start inside a web view's event
  // handler; the main queue runs them once that handler has returned.
  void later(std::function<void()> task);

  WindowMap& windows_;
  std::vector<std::string> page_scripts_;
  std::optional<AppHandle> app_;
  // Made by start() on the main loop's thread; it stays until the process ends.
  std::unique_ptr<BalloonIcons> balloons_;
};

} // namespace shell::win32
