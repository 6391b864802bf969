/*
 * Reads every regular file below a folder into memory, keys each by "/" plus its path relative to
 * that folder, and returns them sorted by key. read_bytes does one whole-file read per file and
 * throws on any failure, so a partly read folder is never returned.
 */
#include "dist_files.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace shell::embed {
namespace {

std::vector<unsigned char> read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The buffer is sized from the file size before reading and then filled by a single read, so a
  // failed open or a short read throws.
  std::vector<unsigned char> bytes(std::filesystem::file_size(file));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) {
    throw std::runtime_error("cannot read " + file.string());
  }
  return bytes;
}

} // namespace

std::vector<DistFile> read_dist_files(const std::filesystem::path& dist) {
  if (!std::filesystem::is_directory(dist)) {
    throw std::runtime_error(dist.string() + " is not a directory");
  }
  std::vector<DistFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) {
      std::string key = "/";
      // A file at dist/img/logo.png gets the key "/img/logo.png" on every platform.
      key += entry.path().lexically_relative(dist).generic_string();
      files.push_back({std::move(key), read_bytes(entry.path())});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const DistFile& a, const DistFile& b) { return a.key < b.key; });
  return files;
}

} // namespace shell::embed
