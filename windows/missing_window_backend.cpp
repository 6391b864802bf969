// The Windows back end while the WebView2 window is not part of the build: it refuses to start, so
// that the program ends as a failed start-up does instead of running without a window.
#include "shell/core/backend.h"

#include <stdexcept>

namespace shell {

std::unique_ptr<Backend> make_platform_backend(const std::vector<std::string>&) {
  throw std::runtime_error("this build has no window: the WebView2 back end is not part of it");
}

} // namespace shell
