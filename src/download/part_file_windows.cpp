#include "download/part_file.h"

#include "platform/environment.h"
#include "platform/windows/file_status.h"
#include "platform/windows/system_error_text.h"
#include "platform/windows/wide_text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace movra::download {
namespace {

std::optional<std::string> last_error() {
  return platform::last_system_error_text();
}

bool is_regular(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

std::string as_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// Windows compares file names without regard to case, so two spellings that differ only in case
// name one file and must give one key.
std::string case_folded(const std::filesystem::path& path) {
  std::wstring text = path.wstring();
  CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return platform::narrow(text).value_or(as_utf8(path));
}

} // namespace

std::string part_path(const std::string& path) {
  return path + ".part";
}

std::string part_file_key(const std::string& path) {
  const std::filesystem::path part = platform::utf8_path(part_path(path));
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(part, error);
  if (error) {
    return case_folded(part.lexically_normal());
  }
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return case_folded(error ? absolute.lexically_normal() : canonical);
}

std::uint64_t regular_file_size(const std::string& path) {
  const auto status = platform::file_status(path);
  return status && !status->directory ? status->size : 0;
}

std::optional<std::string> create_parent_folders(const std::string& path) {
  const std::filesystem::path parent = platform::utf8_path(path).parent_path();
  if (parent.empty()) {
    return std::nullopt;
  }
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) {
    return platform::system_error_text(static_cast<DWORD>(error.value()));
  }
  return std::nullopt;
}

std::optional<std::string> remove_part_file(const std::string& path) {
  if (!DeleteFileW(platform::widen(path).c_str())) {
    return last_error();
  }
  return std::nullopt;
}

std::optional<std::string> PartFile::open(const std::string& path) {
  close();
  file_.reset(CreateFileW(platform::widen(path).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                          nullptr));
  if (!file_) {
    return last_error();
  }
  if (!is_regular(file_.get())) {
    close();
    return "The part file " + path + " is not a regular file";
  }
  return std::nullopt;
}

std::uint64_t PartFile::size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file_.get(), &size)) {
    return 0;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<std::string> PartFile::reset_to(std::uint64_t offset) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file_.get(), position, nullptr, FILE_BEGIN) || !SetEndOfFile(file_.get())) {
    return last_error();
  }
  return std::nullopt;
}

std::optional<std::string> PartFile::write(const char* data, std::size_t size) {
  // WriteFile counts in DWORDs; a chunk never comes near that, but a caller might.
  constexpr std::size_t kLargestWrite = 1u << 30;
  while (size > 0) {
    const auto chunk = static_cast<DWORD>(std::min(size, kLargestWrite));
    DWORD written = 0;
    if (!WriteFile(file_.get(), data, chunk, &written, nullptr)) {
      return last_error();
    }
    data += written;
    size -= written;
  }
  return std::nullopt;
}

std::optional<std::string> PartFile::sync() {
  if (!FlushFileBuffers(file_.get())) {
    return last_error();
  }
  return std::nullopt;
}

// Write-through makes the move itself durable, which Linux gets from syncing the folder; the
// transfer flushed the file's own data before.
std::optional<std::string> commit_part_file(const std::string& part, const std::string& target) {
  if (!MoveFileExW(platform::widen(part).c_str(), platform::widen(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return last_error();
  }
  return std::nullopt;
}

} // namespace movra::download
