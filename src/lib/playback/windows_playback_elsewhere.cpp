#include "playback.h"

namespace movra {

// The page asks for this command only when its user agent says Windows.
std::optional<std::string> open_windows_playback(const std::string& /*url*/) {
  return "only available on Windows";
}

} // namespace movra
