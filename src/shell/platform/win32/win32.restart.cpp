#include "shell/platform/win32/win32.desktop.h"

#include "platform/windows/system_error_text.h"
#include "platform/windows/unique_handle.h"
#include "shell/platform/win32/win32.loader.h"

namespace shell::win32 {

// The new process gets this one's command line as it came, so its arguments split the same way.
Failure Win32Desktop::restart() {
  const std::wstring executable = executable_path();
  std::wstring command_line = GetCommandLineW();
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(executable.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started))
    return movra::platform::last_system_error_text();
  const movra::platform::UniqueHandle process(started.hProcess);
  const movra::platform::UniqueHandle thread(started.hThread);
  // Closing every window ends the main loop, and the process ends as after a normal close.
  for (auto& [label, window] : windows_)
    window->close();
  return std::nullopt;
}

} // namespace shell::win32
