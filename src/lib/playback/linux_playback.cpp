#include "playback.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ranges>
#include <vector>

namespace movra {
namespace {

// Dedicated players first; a browser still plays what the server streams.
constexpr std::array<std::string_view, 7> kPlayers{
    "vlc", "mpv", "celluloid", "totem", "firefox", "chromium", "google-chrome",
};

// An empty or relative entry would make the choice depend on the working directory.
std::vector<std::filesystem::path> search_folders(std::string_view search_path) {
  std::vector<std::filesystem::path> folders;
  for (const auto entry : std::views::split(search_path, ':')) {
    std::filesystem::path folder{std::string_view{entry.begin(), entry.end()}};
    if (folder.is_absolute()) {
      folders.push_back(std::move(folder));
    }
  }
  return folders;
}

bool is_executable_file(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::optional<std::filesystem::path> find_linux_player(std::string_view search_path) {
  const auto folders = search_folders(search_path);
  for (const std::string_view player : kPlayers) {
    for (const auto& folder : folders) {
      if (auto path = folder / player; is_executable_file(path)) {
        return path;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> open_linux_playback(const std::string& url) {
  if (!is_playable_url(url)) {
    return std::string{kUnplayableUrl};
  }
  const char* search_path = std::getenv("PATH");
  const auto player = find_linux_player(search_path == nullptr ? "" : search_path);
  if (!player) {
    return std::string{kNoLinuxPlayer};
  }
  return start_detached(*player, url);
}

} // namespace movra
