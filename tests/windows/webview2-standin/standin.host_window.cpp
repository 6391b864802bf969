#include "standin.host_window.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace standin {

namespace {

constexpr const wchar_t* kWindowClass = L"MovraWebView2StandInHost";

HINSTANCE this_module() {
  return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

} // namespace

HostWindow::HostWindow(HWND parent, std::function<void()> destroyed)
    : destroyed_(std::move(destroyed)) {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &HostWindow::procedure;
    window_class.hInstance = this_module();
    window_class.lpszClassName = kWindowClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  if (!registered)
    return;
  hwnd_ = CreateWindowExW(0, kWindowClass, L"", WS_CHILD, 0, 0, 0, 0, parent, nullptr,
                          this_module(), nullptr);
  if (hwnd_)
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// Taken away by its owner: nobody is told.
HostWindow::~HostWindow() {
  if (!hwnd_)
    return;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
}

LRESULT CALLBACK HostWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_DESTROY && self) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    if (auto destroyed = std::move(self->destroyed_))
      destroyed();
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

} // namespace standin
