#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace movra::sim {

// The same broadcast and quality always give the same file, and different ones differ.
std::uint64_t recording_seed(std::uint64_t broadcast_id, std::string_view quality);

// Writes the recording's bytes from `offset` on into `out`. Any slice can be made without the
// bytes before it, so a resumed download receives exactly what a whole one would have.
void fill_recording(std::uint64_t seed, std::uint64_t offset, std::span<char> out);

} // namespace movra::sim
