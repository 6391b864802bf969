#pragma once

#include <cstdint>
#include <string_view>

namespace movra::sim {

// What a Range request header asks of a body of a known size.
struct RangeAsk {
  enum class Kind { whole, part, unsatisfiable };
  Kind kind = Kind::whole;
  std::uint64_t first = 0; // of a part: first and last byte, both included
  std::uint64_t last = 0;
};

// A header that is absent, malformed, of another unit or asks for several ranges is ignored, as
// HTTP allows, and the whole body is sent.
RangeAsk read_range(std::string_view header, std::uint64_t size);

} // namespace movra::sim
