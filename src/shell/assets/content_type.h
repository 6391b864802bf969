#pragma once

#include <span>
#include <string_view>

namespace shell {

// MIME type for the bytes stored under `key`: a known signature wins, then the key's extension.
std::string_view content_type_for(std::string_view key, std::span<const unsigned char> bytes);

} // namespace shell
