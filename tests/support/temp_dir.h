#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testing_support {

// Creates a folder of its own under the system's temporary folder. Test processes run in
// parallel, so no two may share a fixed path; a random name that did not exist yet is taken.
inline std::filesystem::path create_temp_dir(const std::string& prefix) {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto path = base / (prefix + "-" + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(path, error))
      return path;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

// A fresh folder, removed with its content at the end.
class TempDir {
public:
  explicit TempDir(const std::string& prefix = "movra-test") : path_(create_temp_dir(prefix)) {}
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

} // namespace testing_support
