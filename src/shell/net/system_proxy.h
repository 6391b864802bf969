#pragma once

#include <optional>
#include <string>

namespace shell::net {

// The proxy that the system's settings name for `url`, for libcurl to use; nothing where libcurl's
// own reading of the proxy environment variables decides (always on Linux) or the connection
// goes direct.
std::optional<std::string> system_proxy(const std::string& url);

} // namespace shell::net
