/*
 * Generates a recording's bytes from a seed. The seed mixes the broadcast id with each byte of the
 * quality code. Each 8-byte word of the file is the mix of the seed with the word's index, so any
 * offset can be computed directly.
 */
#include "recording_bytes.h"

namespace movra::sim {

namespace {

// SplitMix64's finaliser: cheap, and good enough that neighbouring words share no pattern.
std::uint64_t mix(std::uint64_t value) {
  value += 0x9e3779b97f4a7c15ULL;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

} // namespace

std::uint64_t recording_seed(std::uint64_t broadcast_id, std::string_view quality) {
  std::uint64_t seed = mix(broadcast_id);
  for (const char c : quality)
    seed = mix(seed ^ static_cast<unsigned char>(c));
  return seed;
}

void fill_recording(std::uint64_t seed, std::uint64_t offset, std::span<char> out) {
  std::uint64_t position = offset;
  std::size_t index = 0;
  while (index < out.size()) {
    // Offset 13 starts at byte 5 of word 1, which gives the same bytes that a read from offset 0
    // would reach there.
    const std::uint64_t word = mix(seed ^ (position / 8));
    for (std::uint64_t byte = position % 8; byte < 8 && index < out.size(); ++byte) {
      out[index++] = static_cast<char>((word >> (8 * byte)) & 0xff);
      ++position;
    }
  }
}

} // namespace movra::sim
