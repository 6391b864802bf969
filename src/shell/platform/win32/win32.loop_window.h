#pragma once

#include <windows.h>

#include <atomic>
#include <functional>

namespace shell::win32 {

// The main loop's own hidden window: it is woken to drain the main queue, and it owns the
// notification icons of the balloons. It is a top-level window that is never shown rather than a
// message-only one: message-only windows receive no broadcasts, and the shell broadcasts
// TaskbarCreated when Explorer starts again, which ends the balloons shown until then. Unlike
// thread messages, its messages are also dispatched while a modal dialog runs its own loop.
class LoopWindow {
public:
  struct Events {
    std::function<void()> woken;
    std::function<void()> taskbar_created;
    // The notification area's message about one of the icons, with its parameters.
    std::function<void(WPARAM, LPARAM)> notification_icon;
  };

  // The message the notification icons are given for the notification area to send.
  static constexpr UINT kNotificationIconMessage = WM_APP + 2;

  explicit LoopWindow(Events events);
  ~LoopWindow();
  LoopWindow(const LoopWindow&) = delete;
  LoopWindow& operator=(const LoopWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Asks for `woken` on the window's thread; callable from any thread.
  void wake();

private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  Events events_;
  UINT taskbar_created_ = 0;
  std::atomic<HWND> hwnd_{nullptr};
};

} // namespace shell::win32
