#pragma once

#include <windows.h>

#include <string>

namespace movra::platform {

// The system's message for `code` followed by " (os error N)", e.g.
// "Access is denied. (os error 5)".
std::string system_error_text(DWORD code);

// The same for the calling thread's last error.
std::string last_system_error_text();

} // namespace movra::platform
