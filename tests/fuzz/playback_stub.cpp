// The fuzz build never starts players: both commands refuse, as a system without one would.

#include "lib/playback/playback.h"

namespace movra {

std::optional<std::string> open_windows_playback(const std::string&) {
  return "no player in the fuzz build";
}

std::optional<std::string> open_linux_playback(const std::string&) {
  return "no player in the fuzz build";
}

} // namespace movra
