#pragma once

#include "shell/assets/embedded_assets.h"
#include "slot_table.h"

#include <string>
#include <vector>

namespace shell::fixtures {

struct StoredEntry {
  std::string key;
  std::vector<unsigned char> stored;
};

// Owns what an EmbeddedAssets view points at, for tables that no dist folder can produce, such
// as ones holding streams that fail to decode.
class HandBuiltTable {
public:
  explicit HandBuiltTable(std::vector<StoredEntry> files)
      : files_(std::move(files)), entries_(make_entries(files_)), slots_(make_slots(files_)),
        assets_(entries_, slots_.slots, slots_.seed, {}, {}) {}
  HandBuiltTable(const HandBuiltTable&) = delete;
  HandBuiltTable& operator=(const HandBuiltTable&) = delete;

  const EmbeddedAssets& assets() const { return assets_; }

private:
  static std::vector<EmbeddedAsset> make_entries(const std::vector<StoredEntry>& files) {
    std::vector<EmbeddedAsset> entries;
    for (const StoredEntry& file : files) {
      entries.push_back({file.key, file.stored});
    }
    return entries;
  }

  static embed::SlotTable make_slots(const std::vector<StoredEntry>& files) {
    std::vector<std::string> keys;
    for (const StoredEntry& file : files) {
      keys.push_back(file.key);
    }
    return embed::build_slot_table(keys);
  }

  std::vector<StoredEntry> files_;
  std::vector<EmbeddedAsset> entries_;
  embed::SlotTable slots_;
  EmbeddedAssets assets_;
};

} // namespace shell::fixtures
