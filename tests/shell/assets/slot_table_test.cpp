#include "shell/assets/asset_slot.h"
#include "slot_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace shell::embed {
namespace {

std::vector<std::string> chunk_keys(std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i) {
    keys.push_back("/assets/chunk-" + std::to_string(i) + ".js");
  }
  return keys;
}

TEST(SlotTable, EveryKeyOwnsTheSlotItHashesTo) {
  for (const std::size_t count : {0u, 1u, 2u, 9u, 64u, 400u}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> keys = chunk_keys(count);
    const SlotTable table = build_slot_table(keys);
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
      ASSERT_EQ(table.slots[asset_slot(table.seed, keys[i], table.slots.size())], i);
    }
    EXPECT_EQ(std::count_if(table.slots.begin(), table.slots.end(),
                            [](std::uint32_t slot) { return slot != kEmptyAssetSlot; }),
              static_cast<std::ptrdiff_t>(count));
  }
}

TEST(SlotTable, RepeatedKeysAreRejected) {
  const std::vector<std::string> keys{"/a.js", "/b.js", "/a.js"};
  EXPECT_THROW(build_slot_table(keys), std::invalid_argument);
}

} // namespace
} // namespace shell::embed
