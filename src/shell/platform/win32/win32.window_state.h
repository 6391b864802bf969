#pragma once

#include "shell/core/desktop.h"

#include <windows.h>

namespace shell::win32 {

// What the page may learn about a window, read from the system.
WindowState read_window_state(HWND hwnd);

} // namespace shell::win32
