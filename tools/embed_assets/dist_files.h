#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace shell::embed {

struct DistFile {
  std::string key; // "/" + path below the dist folder, always with "/" separators
  std::vector<unsigned char> bytes;
};

// Every regular file below `dist`, sorted by key so that the generated source is reproducible.
std::vector<DistFile> read_dist_files(const std::filesystem::path& dist);

} // namespace shell::embed
