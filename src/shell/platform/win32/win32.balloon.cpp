#include "shell/platform/win32/win32.balloon.h"

#include "platform/windows/wide_text.h"

#include <algorithm>
#include <string>

namespace shell::win32 {

namespace {

bool is_high_surrogate(wchar_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

template <std::size_t N> void copy_cut(wchar_t (&field)[N], const std::string& text) {
  const std::wstring wide = movra::platform::widen(text);
  std::size_t length = std::min(wide.size(), N - 1);
  if (length > 0 && length < wide.size() && is_high_surrogate(wide[length - 1]))
    --length;
  std::copy_n(wide.data(), length, field);
  field[length] = L'\0';
}

} // namespace

NOTIFYICONDATAW balloon_data(const DesktopNotification& notification, HICON icon) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.uFlags = NIF_ICON | NIF_TIP | NIF_INFO | NIF_SHOWTIP;
  data.hIcon = icon;
  data.hBalloonIcon = icon;
  data.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
  copy_cut(data.szTip, notification.app_name);
  const bool has_body = !notification.body.empty();
  copy_cut(data.szInfoTitle, has_body ? notification.title : notification.app_name);
  copy_cut(data.szInfo, has_body ? notification.body : notification.title);
  return data;
}

} // namespace shell::win32
