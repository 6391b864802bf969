#pragma once

namespace shell::net {

// How the program names itself to the service and the update host.
#ifdef _WIN32
inline constexpr const char* kUserAgent = "MOVRADownloader/2.0.0 (windows)";
#else
inline constexpr const char* kUserAgent = "MOVRADownloader/2.0.0 (linux)";
#endif

} // namespace shell::net
