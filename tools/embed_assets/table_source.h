#pragma once

#include "slot_table.h"

#include <ostream>
#include <string>
#include <vector>

namespace shell::embed {

struct StoredFile {
  std::string key;
  std::vector<unsigned char> stored;
};

struct TableSource {
  std::string symbol; // a C++ function name, optionally namespace-qualified
  std::vector<StoredFile> files;
  SlotTable slots;
  std::vector<std::string> script_hashes;
};

// Emits a C++ source that defines `const shell::EmbeddedAssets& <symbol>()` over constant arrays,
// so the table lives in read-only data and costs nothing at start-up.
void write_table_source(std::ostream& out, const TableSource& table);

} // namespace shell::embed
