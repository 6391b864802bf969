#include "shell/platform/win32/win32.loop_window.h"

#include <stdexcept>

namespace shell::win32 {

namespace {

constexpr const wchar_t* kClass = L"MovraDownloaderMainLoop";
constexpr UINT kWake = WM_APP + 1;

void register_class(WNDPROC procedure) {
  static const bool registered = [procedure] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  if (!registered)
    throw std::runtime_error("cannot register the main loop's window class");
}

} // namespace

LoopWindow::LoopWindow(Events events)
    : events_(std::move(events)), taskbar_created_(RegisterWindowMessageW(L"TaskbarCreated")) {
  register_class(&LoopWindow::procedure);
  // WS_EX_TOOLWINDOW keeps it out of the task bar and Alt+Tab should anything ever show it.
  const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window)
    throw std::runtime_error("cannot create the main loop's window");
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  hwnd_ = window;
}

LoopWindow::~LoopWindow() {
  const HWND window = hwnd_.exchange(nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

void LoopWindow::wake() {
  if (const HWND window = hwnd_.load())
    PostMessageW(window, kWake, 0, 0);
}

LRESULT CALLBACK LoopWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<LoopWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && message == kWake && self->events_.woken) {
    self->events_.woken();
    return 0;
  }
  if (self && message == kNotificationIconMessage && self->events_.notification_icon) {
    self->events_.notification_icon(wparam, lparam);
    return 0;
  }
  if (self && self->taskbar_created_ != 0 && message == self->taskbar_created_ &&
      self->events_.taskbar_created) {
    self->events_.taskbar_created();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

} // namespace shell::win32
