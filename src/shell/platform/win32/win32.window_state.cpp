#include "shell/platform/win32/win32.window_state.h"

#include "platform/windows/wide_text.h"

#include <string>

namespace shell::win32 {

namespace {

// Windows keeps the apps' light or dark choice in the user's personalisation settings; without
// the value (older systems) apps are light.
Theme apps_theme() {
  DWORD light = 1;
  DWORD size = sizeof(light);
  const LSTATUS read = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  return read == ERROR_SUCCESS && light == 0 ? Theme::dark : Theme::light;
}

std::string window_title(HWND hwnd) {
  std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  title.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, title.data(), static_cast<int>(title.size()))));
  return movra::platform::narrow(title).value_or("");
}

} // namespace

WindowState read_window_state(HWND hwnd) {
  WindowState state;
  state.title = window_title(hwnd);
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  state.outer_position = {outer.left, outer.top};
  state.outer_size = {outer.right - outer.left, outer.bottom - outer.top};
  RECT client{};
  GetClientRect(hwnd, &client);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  state.inner_position = {origin.x, origin.y};
  state.inner_size = {client.right, client.bottom};
  state.scale_factor = GetDpiForWindow(hwnd) / 96.0;
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const auto extended = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  state.maximized = IsZoomed(hwnd);
  state.minimized = IsIconic(hwnd);
  state.focused = GetForegroundWindow() == hwnd;
  state.visible = IsWindowVisible(hwnd);
  state.resizable = style & WS_THICKFRAME;
  state.decorated = style & WS_CAPTION;
  state.closable = !(GetClassLongPtrW(hwnd, GCL_STYLE) & CS_NOCLOSE);
  state.enabled = IsWindowEnabled(hwnd);
  state.always_on_top = extended & WS_EX_TOPMOST;
  state.theme = apps_theme();
  return state;
}

} // namespace shell::win32
