#pragma once

#include <string>
#include <string_view>

namespace shell {

// Decodes %XX escapes and returns valid UTF-8: every maximal ill-formed byte sequence becomes one
// U+FFFD. Malformed escapes stay as written, and '+' is not a space in a path.
std::string percent_decode_lossy(std::string_view text);

} // namespace shell
