#include "platform/windows/file_status.h"

#include "platform/windows/long_path.h"
#include "platform/windows/unique_handle.h"

namespace movra::platform {

// Opening with no access right works even on files others hold open exclusively; backup
// semantics lets the same call open folders.
std::optional<FileStatus> file_status(const std::string& path) {
  const UniqueHandle file(CreateFileW(file_api_path(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !GetFileInformationByHandle(file.get(), &info)) {
    return std::nullopt;
  }
  return FileStatus{
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
  };
}

} // namespace movra::platform
