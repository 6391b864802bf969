#include "shell/net/system_proxy.h"

namespace shell::net {

// The proxy environment variables are the system's settings here, and libcurl reads them itself.
std::optional<std::string> system_proxy(const std::string&) {
  return std::nullopt;
}

} // namespace shell::net
