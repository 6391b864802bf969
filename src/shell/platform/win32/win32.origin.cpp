#include "shell/platform/win32/win32.origin.h"

namespace shell::win32 {

bool on_app_origin(std::string_view url) {
  if (!url.starts_with(kAppOrigin))
    return false;
  const std::string_view rest = url.substr(kAppOrigin.size());
  return rest.empty() || rest.front() == '/';
}

} // namespace shell::win32
