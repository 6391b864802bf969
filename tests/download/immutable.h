#pragma once

#include "download/unique_fd.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <filesystem>

namespace movra::download::testing {

// Makes a file or folder immutable for its lifetime, as `chattr +i` does: not even root may write,
// rename or delete it, or create anything in a folder so marked. It needs root and a file system
// that keeps the flag; `held()` says whether it took.
class Immutable {
public:
  explicit Immutable(const std::filesystem::path& path) : path_(path) { held_ = set(true); }
  ~Immutable() {
    if (held_)
      set(false);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;

  bool held() const { return held_; }

private:
  bool set(bool immutable) const {
    const UniqueFd file(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    int flags = 0;
    if (!file || ::ioctl(file.get(), FS_IOC_GETFLAGS, &flags) != 0)
      return false;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    return ::ioctl(file.get(), FS_IOC_SETFLAGS, &flags) == 0;
  }

  std::filesystem::path path_;
  bool held_ = false;
};

} // namespace movra::download::testing
