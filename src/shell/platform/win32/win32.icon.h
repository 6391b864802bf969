#pragma once

#include <windows.h>

namespace shell::win32 {

// The program's icon from its resources at the size of the given system metrics (SM_CXICON and
// SM_CYICON, or SM_CXSMICON and SM_CYSMICON); shared, so never destroyed. Null in a program
// without the icon resource.
HICON program_icon(int width_metric, int height_metric);

} // namespace shell::win32
