#include "shell/plugins/http/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell::http {

void ensure_private_file(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0)
    ::close(fd);
  ::chmod(file.c_str(), 0600);
}

} // namespace shell::http
