#include "download/part_file.h"

#include "platform/path_text.h"
#include "platform/windows/file_status.h"
#include "platform/windows/long_path.h"
#include "platform/windows/system_error_text.h"
#include "platform/windows/wide_text.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace movra::download {
namespace {

// NTFS's limit for one name, in UTF-16 code units.
constexpr std::size_t kLongestName = 255;

// How long a finished download waits for another program to let go of its files.
constexpr std::chrono::seconds kCommitPatience{5};

std::optional<std::string> last_error() {
  return platform::last_system_error_text();
}

bool is_regular(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Windows compares file names without regard to case, so two spellings that differ only in case
// name one file and must give one key.
std::string case_folded(const std::filesystem::path& path) {
  std::wstring text = path.wstring();
  CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return platform::narrow(text).value_or(platform::utf8_text(path));
}

bool is_folder(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(platform::file_api_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// ERROR_SUCCESS when the folder is there afterwards, else why not.
DWORD make_folder(const std::filesystem::path& folder) {
  if (CreateDirectoryW(platform::file_api_path(folder).c_str(), nullptr)) {
    return ERROR_SUCCESS;
  }
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS && is_folder(folder) ? ERROR_SUCCESS : error;
}

// One folder at a time, so that each step is a Windows call with a Windows error code, and each
// can take the extended-length form that a long path needs.
std::optional<std::string> create_folders(const std::filesystem::path& folder) {
  if (is_folder(folder)) {
    return std::nullopt;
  }
  // A drive or share that is not there cannot be made; the look that just failed says why.
  if (!folder.has_relative_path()) {
    const DWORD error = GetLastError();
    return platform::system_error_text(error == ERROR_SUCCESS ? ERROR_PATH_NOT_FOUND : error);
  }
  DWORD error = make_folder(folder);
  if (error == ERROR_PATH_NOT_FOUND) {
    if (auto failure = create_folders(folder.parent_path())) {
      return failure;
    }
    error = make_folder(folder);
  }
  if (error != ERROR_SUCCESS) {
    return platform::system_error_text(error);
  }
  return std::nullopt;
}

// Errors of a file that another program holds open for a moment: a virus scanner or indexer
// looking at the finished part file, a player that still has the old target open.
bool is_held_by_another_program(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED;
}

// A name of its own for every probe of the process, so that probes of parallel downloads into one
// folder do not meet.
std::wstring probe_name() {
  static std::atomic<unsigned> count{0};
  return L".movra-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(++count);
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
  return create_folders(platform::absolute_path(parent));
}

// Only a real new file shows that the folder takes one: its access rules, a read-only share or a
// full drive may each refuse it. The probe goes with its handle.
bool folder_is_at_fault(const std::string& path) {
  std::filesystem::path folder = platform::utf8_path(path).parent_path();
  folder = platform::absolute_path(folder.empty() ? std::filesystem::path(L".") : folder);
  if (!is_folder(folder)) {
    return true;
  }
  const platform::UniqueHandle probe(
      CreateFileW(platform::file_api_path(folder / probe_name()).c_str(), GENERIC_WRITE, 0, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return !probe;
}

std::optional<std::string> remove_part_file(const std::string& path) {
  if (!DeleteFileW(platform::file_api_path(path).c_str())) {
    return last_error();
  }
  return std::nullopt;
}

std::optional<std::string> PartFile::open(const std::string& path) {
  close();
  // Some file systems answer a name beyond the limit with "file not found", which would leave
  // the user guessing.
  if (platform::utf8_path(path).filename().native().size() > kLongestName) {
    return platform::system_error_text(ERROR_FILENAME_EXCED_RANGE);
  }
  file_.reset(
      CreateFileW(platform::file_api_path(path).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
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
// transfer flushed the file's own data before. A file held by another program is tried again for
// a few seconds before the download fails; the part file stays either way.
std::optional<std::string> commit_part_file(const std::string& part, const std::string& target) {
  using namespace std::chrono_literals;
  const std::wstring from = platform::file_api_path(part);
  const std::wstring to = platform::file_api_path(target);
  const auto give_up = std::chrono::steady_clock::now() + kCommitPatience;
  auto pause = 20ms;
  for (;;) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return std::nullopt;
    }
    const DWORD error = GetLastError();
    // Windows answers "access denied" for a target in use, but also for a folder standing at the
    // target, which no waiting mends.
    if (error == ERROR_ACCESS_DENIED && is_folder(platform::utf8_path(target))) {
      return target + " is a folder";
    }
    if (!is_held_by_another_program(error)) {
      return platform::system_error_text(error);
    }
    if (std::chrono::steady_clock::now() >= give_up) {
      return "The finished download cannot replace " + target +
             " while another program holds it or its part file, which is kept: " +
             platform::system_error_text(error);
    }
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::milliseconds>(pause * 2, 500ms);
  }
}

} // namespace movra::download
