#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace shell {

// Marks a slot of the embedded table that no key hashes to.
inline constexpr std::uint32_t kEmptyAssetSlot = 0xFFFFFFFFu;

// The build tool places keys with this function and the run-time lookup probes with it, so both
// sides must share this one definition or lookups silently miss.
constexpr std::uint32_t asset_key_hash(std::uint32_t seed, std::string_view key) noexcept {
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  for (int shift = 0; shift < 32; shift += 8) {
    mix(static_cast<unsigned char>(seed >> shift));
  }
  for (char c : key) {
    mix(static_cast<unsigned char>(c));
  }
  // FNV-1a leaves short keys poorly spread across a modulus; a final avalanche lets the seed
  // search succeed with a table barely larger than the key count.
  hash ^= hash >> 16;
  hash *= 0x85EBCA6Bu;
  hash ^= hash >> 13;
  hash *= 0xC2B2AE35u;
  hash ^= hash >> 16;
  return hash;
}

constexpr std::size_t asset_slot(std::uint32_t seed, std::string_view key,
                                 std::size_t slot_count) noexcept {
  return asset_key_hash(seed, key) % slot_count;
}

} // namespace shell
