#pragma once

#include <string_view>

namespace shell::win32 {

// The app's pages live on this origin. WebView2 serves only http(s)-like origins to page code
// the way a site is served; a ".localhost" host never reaches the network, counts as a secure
// context, and WebResourceRequested answers every request for it from the embedded assets.
inline constexpr std::string_view kAppOrigin = "http://movra.localhost";

// Whether `url` lies on the app origin: the origin itself, or it followed by a path.
bool on_app_origin(std::string_view url);

} // namespace shell::win32
