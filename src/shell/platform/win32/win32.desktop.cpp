#include "shell/platform/win32/win32.desktop.h"

#include "shell/platform/win32/win32.loop_window.h"
#include "shell/platform/win32/win32.window_state.h"

namespace shell::win32 {

void Win32Desktop::start(AppHandle app, HWND tray_owner) {
  app_.emplace(app);
  balloons_ = std::make_unique<BalloonIcons>(tray_owner, LoopWindow::kNotificationIconMessage);
}

void Win32Desktop::add_page_script(std::string script) {
  page_scripts_.push_back(std::move(script));
}

HWND Win32Desktop::find_window(std::string_view label) const {
  const auto found = windows_.find(label);
  return found != windows_.end() ? found->second->hwnd() : nullptr;
}

void Win32Desktop::later(std::function<void()> task) {
  app_->post_to_main(std::move(task));
}

std::vector<std::string> Win32Desktop::window_labels() {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_)
    if (window->hwnd())
      labels.push_back(label);
  return labels;
}

std::optional<WindowState> Win32Desktop::window_state(std::string_view label) {
  const HWND hwnd = find_window(label);
  if (!hwnd)
    return std::nullopt;
  return read_window_state(hwnd);
}

} // namespace shell::win32
