#include "shell/plugins/updater/executable_install.h"

#include "shell/plugins/updater/installer_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shell::updater {

namespace {

class Fd {
public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int get() const { return fd_; }

private:
  int fd_;
};

std::string failure(const std::filesystem::path& path, int error) {
  return "cannot install the update at " + path.string() + ": " + std::strerror(error);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::filesystem::path running_executable() {
  return std::filesystem::read_symlink("/proc/self/exe");
}

std::optional<std::string> replace_executable(const std::filesystem::path& target,
                                              std::string_view bytes) {
  struct stat current {};
  if (::stat(target.c_str(), &current) != 0)
    return failure(target, errno);
  const std::filesystem::path staged = target.string() + ".update";
  ::unlink(staged.c_str());
  Fd file(::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                 current.st_mode & 07777));
  if (file.get() < 0)
    return failure(staged, errno);
  if (!write_all(file.get(), bytes) || ::fchmod(file.get(), current.st_mode & 07777) != 0 ||
      ::fsync(file.get()) != 0) {
    const int error = errno;
    ::unlink(staged.c_str());
    return failure(staged, error);
  }
  if (::rename(staged.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(staged.c_str());
    return failure(target, error);
  }
  Fd folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0 || ::fsync(folder.get()) != 0)
    return failure(target.parent_path(), errno);
  return std::nullopt;
}

} // namespace

std::optional<std::string> install_update(const std::filesystem::path& target,
                                          std::string_view bytes, const std::function<void()>&) {
  static_assert(kInstallerKind == InstallerKind::executable,
                "on Linux an update replaces the program's file");
  return replace_executable(target.empty() ? running_executable() : target, bytes);
}

// A replaced executable leaves nothing behind.
void remove_finished_installers(const std::filesystem::path&) {}

} // namespace shell::updater
