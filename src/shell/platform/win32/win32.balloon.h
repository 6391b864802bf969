#pragma once

#include "shell/core/desktop.h"

#include <windows.h>

#include <shellapi.h>

namespace shell::win32 {

// The notification-area icon's data for one balloon, without the icon's owner and id: the
// program's icon and name, the title and the text, each cut to its field without splitting a
// character. A balloon without text is not
// shown at all, so a notification without a body shows its title as the text under the
// program's name.
NOTIFYICONDATAW balloon_data(const DesktopNotification& notification, HICON icon);

} // namespace shell::win32
