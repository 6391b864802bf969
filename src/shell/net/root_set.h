#pragma once

#include <string_view>

namespace shell::net {

// The root certificates the program trusts, as PEM text: Debian's copy of the Mozilla set as it
// was when the program was built (and the test root of a test build). Generated at build time.
std::string_view builtin_root_set();

} // namespace shell::net
