#include "shell/core/app_dirs.h"

#include <cstdlib>

namespace shell {

namespace {

// Relative or empty values are ignored, as the XDG rules say.
std::filesystem::path xdg_dir(const char* variable, const char* fallback_below_home) {
  if (const char* value = std::getenv(variable); value && value[0] == '/')
    return value;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && home[0] ? home : "/") / fallback_below_home;
}

} // namespace

std::filesystem::path user_data_dir() {
  return xdg_dir("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path user_cache_dir() {
  return xdg_dir("XDG_CACHE_HOME", ".cache");
}

std::filesystem::path app_data_dir(const std::string& identifier) {
  return user_data_dir() / identifier;
}

std::filesystem::path app_cache_dir(const std::string& identifier) {
  return user_cache_dir() / identifier;
}

} // namespace shell
