#pragma once

#include "shell/assets/embedded_assets.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace shell::fixtures {

// Tables the build embeds from tests/fixtures/assets/<name>.
const EmbeddedAssets& site_assets();
const EmbeddedAssets& no_index_assets();

inline std::filesystem::path fixture_dir(std::string_view name) {
  return std::filesystem::path(MOVRA_ASSET_FIXTURES) / name;
}

// The plain bytes on disk behind a table key such as "/assets/cover.jpg".
inline std::vector<unsigned char> fixture_bytes(std::string_view name, std::string_view key) {
  std::ifstream in(fixture_dir(name) / key.substr(1), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace shell::fixtures
