#include "windows_process.h"

#include "platform/windows/file_status.h"
#include "platform/windows/system_error_text.h"
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"
#include "platform/windows_command_line.h"
#include "playback.h"

#include <windows.h>

namespace movra {

// The program is named apart from the command line so that a path with blanks is never split and
// searched for piece by piece. No handle of ours is inherited, like the descriptors the Linux
// launcher closes.
std::optional<std::string> start_windows_process(const std::string& program,
                                                 const std::string& argument) {
  const std::wstring application = platform::widen(program);
  std::wstring command_line = platform::widen(platform::windows_command_line(program, argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started)) {
    return platform::last_system_error_text();
  }
  const platform::UniqueHandle process(started.hProcess);
  const platform::UniqueHandle thread(started.hThread);
  return std::nullopt;
}

bool windows_path_exists(const std::string& path) {
  return platform::file_status(path).has_value();
}

} // namespace movra
