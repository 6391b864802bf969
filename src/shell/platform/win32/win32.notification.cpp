#include "shell/platform/win32/win32.desktop.h"

#include "shell/platform/win32/win32.balloon.h"
#include "shell/platform/win32/win32.icon.h"

namespace shell::win32 {

// Balloons need the notification area of the task bar.
bool Win32Desktop::notifications_available() {
  return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}

Failure Win32Desktop::notify(const DesktopNotification& notification) {
  if (!balloons_)
    return "notifications start with the main loop";
  return balloons_->show(balloon_data(notification, program_icon(SM_CXICON, SM_CYICON)));
}

void Win32Desktop::notification_icon_event(WPARAM wparam, LPARAM lparam) {
  if (balloons_)
    balloons_->notified(wparam, lparam);
}

void Win32Desktop::taskbar_created() {
  if (balloons_)
    balloons_->forget();
}

void Win32Desktop::stop() {
  if (balloons_)
    balloons_->remove_all();
}

} // namespace shell::win32
