#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace shell::embed {

// A perfect hash for one fixed key set: key i sits in slot asset_slot(seed, key, slots.size()),
// which holds i; unused slots hold kEmptyAssetSlot.
struct SlotTable {
  std::uint32_t seed = 0;
  std::vector<std::uint32_t> slots;
};

// Searches seeds for the smallest table size that succeeds within a fixed budget of seeds.
// Throws std::invalid_argument for repeated keys, which no seed could ever separate.
SlotTable build_slot_table(std::span<const std::string> keys);

} // namespace shell::embed
