#pragma once

#include <string>
#include <string_view>

namespace shell {

struct Context;

// The origin the app's own page comes from: the embedded assets' origin, or, in a development
// build, the development server's. Only this origin gets the IPC bridge, the page scripts, the
// app's permissions and navigation rights.
std::string page_origin(const Context& context, std::string_view embedded_origin);

// True for the origin itself and for every address on it, but not for a longer host name that
// merely starts with it.
bool is_on_origin(std::string_view address, std::string_view origin);

} // namespace shell
