#pragma once

#include <span>
#include <vector>

namespace shell::embed {

// One complete Brotli stream at quality 11 with a 22-bit window, the largest window that every
// decoder accepts without the large-window extension.
std::vector<unsigned char> brotli_compress(std::span<const unsigned char> plain);

} // namespace shell::embed
