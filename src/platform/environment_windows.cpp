#include "platform/environment.h"

#include "platform/windows/wide_text.h"

#include <windows.h>

namespace movra::platform {

// Read from the process's environment block, which is what a started child inherits; the C
// runtime's copy can differ from it.
std::optional<std::string> environment_variable(const std::string& name) {
  const std::wstring wide_name = widen(name);
  std::wstring value(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD needed =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (needed == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
        return std::nullopt;
      }
      return std::string{};
    }
    // On success the count leaves out the terminator; when the buffer is too small it includes
    // it, and another thread may have grown the value since, so ask again.
    if (needed < value.size()) {
      value.resize(needed);
      return narrow(value);
    }
    value.resize(needed);
  }
}

} // namespace movra::platform
