#include "download/part_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace movra::download {

namespace {

// Writeback is started in steps of this size so that the final sync never waits for a whole
// file's worth of dirty pages.
constexpr std::uint64_t kWritebackStep = 32 * 1024 * 1024;

// The system's message for `error` followed by its number, e.g. "No such file or directory (2)".
std::string os_error_text(int error) {
  return std::generic_category().message(error) + " (" + std::to_string(error) + ")";
}

std::optional<std::string> last_error() {
  return os_error_text(errno);
}

std::string parent_of(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

} // namespace

std::string part_path(const std::string& path) {
  return path + ".part";
}

std::string part_file_key(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(part_path(path), error);
  if (error)
    return std::filesystem::path(part_path(path)).lexically_normal().string();
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : canonical).string();
}

std::uint64_t regular_file_size(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::string> create_parent_folders(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty())
    return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error)
    return os_error_text(error.value());
  return std::nullopt;
}

// Only a real new file shows that the folder takes one: as root, permission bits say nothing, and
// an immutable folder or a read-only mount refuses what access() would allow.
bool folder_is_at_fault(const std::string& path) {
  const std::string folder = parent_of(path);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return true;
  std::string probe = folder + "/.movra-probe-XXXXXX";
  const UniqueFd file(::mkostemp(probe.data(), O_CLOEXEC));
  if (!file)
    return true;
  ::unlink(probe.c_str());
  return false;
}

std::optional<std::string> remove_part_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0)
    return last_error();
  return std::nullopt;
}

std::optional<std::string> PartFile::open(const std::string& path) {
  close();
  // O_NONBLOCK keeps a planted FIFO from blocking the open; it means nothing for regular files.
  file_.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
  if (!file_)
    return last_error();
  struct stat info {};
  if (::fstat(file_.get(), &info) != 0)
    return last_error();
  if (!S_ISREG(info.st_mode)) {
    close();
    return "The part file " + path + " is not a regular file";
  }
  const int flags = ::fcntl(file_.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file_.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    return last_error();
  return std::nullopt;
}

std::uint64_t PartFile::size() const {
  struct stat info {};
  if (::fstat(file_.get(), &info) != 0)
    return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::string> PartFile::reset_to(std::uint64_t offset) {
  if (::ftruncate(file_.get(), static_cast<off_t>(offset)) != 0)
    return last_error();
  if (::lseek(file_.get(), static_cast<off_t>(offset), SEEK_SET) < 0)
    return last_error();
  position_ = offset;
  unsynced_ = 0;
  return std::nullopt;
}

std::optional<std::string> PartFile::write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(file_.get(), data, size);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return last_error();
    }
    data += written;
    size -= static_cast<std::size_t>(written);
    position_ += static_cast<std::uint64_t>(written);
    unsynced_ += static_cast<std::uint64_t>(written);
  }
  if (unsynced_ >= kWritebackStep) {
    ::sync_file_range(file_.get(), static_cast<off_t>(position_ - unsynced_),
                      static_cast<off_t>(unsynced_), SYNC_FILE_RANGE_WRITE);
    unsynced_ = 0;
  }
  return std::nullopt;
}

std::optional<std::string> PartFile::sync() {
  if (::fsync(file_.get()) != 0)
    return last_error();
  return std::nullopt;
}

std::optional<std::string> commit_part_file(const std::string& part, const std::string& target) {
  if (::rename(part.c_str(), target.c_str()) != 0)
    return last_error();
  const UniqueFd folder(::open(parent_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder || ::fsync(folder.get()) != 0)
    return last_error();
  return std::nullopt;
}

} // namespace movra::download
