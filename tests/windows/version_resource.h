#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movra::windows_testing {

// One node of a version resource (VS_VERSIONINFO, StringFileInfo, a string table, a string,
// VarFileInfo, Var): its key, its kind (1 text, 0 binary), its value's bytes and its children.
struct VersionNode {
  std::wstring key;
  std::uint16_t type = 0;
  std::string value;
  std::vector<VersionNode> children;

  // A text value without its terminator.
  std::wstring text() const;
};

// Reads the tree of a version resource as it lies in the executable; nullopt when a length
// points outside the data.
std::optional<VersionNode> parse_version_resource(std::string_view data);

} // namespace movra::windows_testing
