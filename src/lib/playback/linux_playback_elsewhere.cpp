#include "playback.h"

namespace movra {

// The page asks for this command only when its user agent says Linux.
std::optional<std::string> open_linux_playback(const std::string& /*url*/) {
  return "only available on Linux";
}

} // namespace movra
