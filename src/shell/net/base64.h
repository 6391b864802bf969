#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell::net {

// Standard base64 with padding; bytes travel to and from the page this way inside JSON.
std::string base64_encode(std::string_view bytes);

// Nothing when `text` is not valid padded base64.
std::optional<std::string> base64_decode(std::string_view text);

} // namespace shell::net
