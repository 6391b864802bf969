#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace movra::sim {

struct Quality {
  std::string_view code;
  std::string_view description; // without the size, which the file adds
  std::uint64_t bytes_per_minute;
};

// Lowest first, as the service lists a broadcast's files.
std::span<const Quality> qualities();
const Quality* find_quality(std::string_view code);

} // namespace movra::sim
