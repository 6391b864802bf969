#pragma once

#include <windows.h>

#include <functional>

namespace standin {

// The runtime's own child window in the program's window, made when a controller's creation
// starts. Its destruction comes inside the parent's DestroyWindow, which is where the runtime
// ends a creation that the window's end interrupts.
class HostWindow {
public:
  HostWindow(HWND parent, std::function<void()> destroyed);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  std::function<void()> destroyed_;
  HWND hwnd_ = nullptr;
};

} // namespace standin
