#pragma once

#include <filesystem>
#include <optional>

namespace movra {

// Where the previous version kept its local storage, from the environment as it is at the call:
// under APPDATA, or on Linux under the configuration folder when APPDATA is not set.
std::optional<std::filesystem::path> legacy_database_path();

} // namespace movra
