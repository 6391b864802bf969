#pragma once

#include "shell/core/desktop.h"

#include <windows.h>

#include <shellapi.h>

#include <mutex>
#include <set>

namespace shell::win32 {

// The notification-area icons that carry the program's balloons. The program has no icon in the
// notification area of its own: each balloon brings an icon that stays only while the balloon
// shows. The notification area tells the owner window when a balloon has gone (timed out,
// clicked or closed), and its icon goes then; whatever is left goes at exit.
class BalloonIcons {
public:
  // `owner` receives the notification area's messages about the icons as `callback_message`.
  BalloonIcons(HWND owner, UINT callback_message);
  ~BalloonIcons();
  BalloonIcons(const BalloonIcons&) = delete;
  BalloonIcons& operator=(const BalloonIcons&) = delete;

  // Shows `balloon` (from balloon_data) through an icon of its own; callable from any thread.
  Failure show(NOTIFYICONDATAW balloon);
  // One of `callback_message`'s messages, with its parameters.
  void notified(WPARAM wparam, LPARAM lparam);
  // Explorer started again: the icons and their balloons went with the old one.
  void forget();
  // Takes every icon away; no balloon shows after it.
  void remove_all();

private:
  void remove(UINT id);
  UINT next_id();

  HWND owner_;
  UINT callback_message_;
  std::mutex mutex_;
  std::set<UINT> shown_;
  UINT last_id_ = 0;
  bool ended_ = false;
};

} // namespace shell::win32
