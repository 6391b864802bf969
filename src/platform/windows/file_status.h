#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace movra::platform {

struct FileStatus {
  bool directory = false;
  std::uint64_t size = 0;
};

// What the file system says about the UTF-8 `path`, links followed; nullopt when it cannot be
// queried (missing, no access, a dangling link).
std::optional<FileStatus> file_status(const std::string& path);

} // namespace movra::platform
