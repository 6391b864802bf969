#include "shell/platform/win32/win32.icon.h"

namespace shell::win32 {

namespace {

// The id that Windows takes as a program's default icon; the executable's resources use it.
constexpr WORD kProgramIcon = 32512;

} // namespace

HICON program_icon(int width_metric, int height_metric) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon),
                                       IMAGE_ICON, GetSystemMetrics(width_metric),
                                       GetSystemMetrics(height_metric), LR_SHARED));
}

} // namespace shell::win32
