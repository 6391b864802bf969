/*
 * Builds a collision-free slot table for a fixed key set by trying seeds, and then larger table
 * sizes, until every key lands in a slot of its own.
 */
#include "slot_table.h"

#include "shell/assets/asset_slot.h"

#include <algorithm>
#include <stdexcept>

namespace shell::embed {
namespace {

constexpr std::uint32_t kSeedsPerSize = 4096;

bool place(std::span<const std::string> keys, std::uint32_t seed,
           std::vector<std::uint32_t>& slots) {
  // Each attempt starts from an all-empty table, so slots filled by a failed seed do not count as
  // taken.
  std::fill(slots.begin(), slots.end(), kEmptyAssetSlot);
  for (std::uint32_t index = 0; index < keys.size(); ++index) {
    std::uint32_t& slot = slots[asset_slot(seed, keys[index], slots.size())];
    if (slot != kEmptyAssetSlot) {
      return false;
    }
    slot = index;
  }
  return true;
}

void require_distinct(std::span<const std::string> keys) {
  std::vector<std::string> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    throw std::invalid_argument("asset keys must be distinct");
  }
}

} // namespace

SlotTable build_slot_table(std::span<const std::string> keys) {
  // An empty key set gives seed 0 and no slots.
  if (keys.empty()) {
    return {};
  }
  // This keeps every stored index below the empty marker, so an index can never be mistaken for an
  // empty slot.
  if (keys.size() >= kEmptyAssetSlot) {
    throw std::invalid_argument("too many assets for one table");
  }
  require_distinct(keys);
  // The size starts at the key count and grows by about half each time, for example 10, 16, 25.
  // Every seed below kSeedsPerSize is tried at a size before the table grows.
  for (std::size_t size = keys.size();; size += size / 2 + 1) {
    std::vector<std::uint32_t> slots(size);
    for (std::uint32_t seed = 0; seed < kSeedsPerSize; ++seed) {
      if (place(keys, seed, slots)) {
        return {seed, std::move(slots)};
      }
    }
  }
}

} // namespace shell::embed
