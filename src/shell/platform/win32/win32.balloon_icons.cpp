#include "shell/platform/win32/win32.balloon_icons.h"

namespace shell::win32 {

namespace {

NOTIFYICONDATAW icon_named(HWND owner, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = owner;
  data.uID = id;
  return data;
}

bool balloon_gone(UINT event) {
  return event == NIN_BALLOONTIMEOUT || event == NIN_BALLOONUSERCLICK || event == NIN_BALLOONHIDE;
}

} // namespace

BalloonIcons::BalloonIcons(HWND owner, UINT callback_message)
    : owner_(owner), callback_message_(callback_message) {}

BalloonIcons::~BalloonIcons() {
  remove_all();
}

// With NOTIFYICON_VERSION_4 the messages name the icon in the high word of lparam, which holds
// 16 bits; an icon still shown keeps its id.
UINT BalloonIcons::next_id() {
  do
    last_id_ = last_id_ % 0xFFFF + 1;
  while (shown_.contains(last_id_));
  return last_id_;
}

Failure BalloonIcons::show(NOTIFYICONDATAW balloon) {
  std::lock_guard lock(mutex_);
  if (ended_)
    return "the program is ending";
  if (shown_.size() >= 0xFFFF)
    return "the notification area holds too many of the program's balloons";
  balloon.hWnd = owner_;
  balloon.uID = next_id();
  balloon.uFlags |= NIF_MESSAGE;
  balloon.uCallbackMessage = callback_message_;
  if (!Shell_NotifyIconW(NIM_ADD, &balloon))
    return "the notification area did not take the program's icon";
  shown_.insert(balloon.uID);
  balloon.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &balloon);
  return std::nullopt;
}

// Before NOTIFYICON_VERSION_4 (should the area not take it), lparam is the event alone and
// wparam names the icon.
void BalloonIcons::notified(WPARAM wparam, LPARAM lparam) {
  const UINT event = LOWORD(lparam);
  const UINT id = HIWORD(lparam) != 0 ? HIWORD(lparam) : static_cast<UINT>(wparam);
  if (!balloon_gone(event))
    return;
  std::lock_guard lock(mutex_);
  remove(id);
}

void BalloonIcons::forget() {
  std::lock_guard lock(mutex_);
  shown_.clear();
}

void BalloonIcons::remove_all() {
  std::lock_guard lock(mutex_);
  ended_ = true;
  while (!shown_.empty())
    remove(*shown_.begin());
}

void BalloonIcons::remove(UINT id) {
  if (shown_.erase(id) == 0)
    return;
  NOTIFYICONDATAW data = icon_named(owner_, id);
  Shell_NotifyIconW(NIM_DELETE, &data);
}

} // namespace shell::win32
