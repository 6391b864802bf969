#include "platform/environment.h"
#include "playback.h"
#include "windows_process.h"

namespace movra {

std::optional<std::string> open_windows_playback(const std::string& url) {
  return launch_windows_player(
      url, [](std::string_view name) { return platform::environment_variable(std::string{name}); },
      windows_path_exists, start_windows_process);
}

} // namespace movra
