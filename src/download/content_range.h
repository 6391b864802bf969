#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace movra::download {

// A Content-Range header value: "bytes first-last/complete" or, on a 416, "bytes */complete".
struct ContentRange {
  std::optional<std::uint64_t> first;
  std::optional<std::uint64_t> last;
  std::optional<std::uint64_t> complete; // absent for "*"
};

// Strict parse; nullopt for anything malformed, including last < first or last >= complete.
std::optional<ContentRange> parse_content_range(std::string_view value);

} // namespace movra::download
