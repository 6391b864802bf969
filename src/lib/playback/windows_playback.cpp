#include "playback.h"

#include <array>
#include <vector>

namespace movra {
namespace {

constexpr std::array<std::string_view, 3> kBaseFolderVariables{"ProgramFiles(x86)", "ProgramFiles",
                                                               "LocalAppData"};
constexpr std::array<std::string_view, 3> kCandidates{
    "Windows Media Player\\wmplayer.exe",
    "Google\\Chrome\\Application\\chrome.exe",
    "Microsoft\\Edge\\Application\\msedge.exe",
};

std::string join_windows_path(const std::string& base, std::string_view relative) {
  const bool needs_separator = !base.empty() && !base.ends_with('\\') && !base.ends_with('/');
  return base + (needs_separator ? "\\" : "") + std::string{relative};
}

} // namespace

// The preferred player wins over the preferred folder: Windows Media Player anywhere comes before
// Chrome anywhere. Any existing path counts, even a folder, so that a broken installation is
// reported instead of silently skipped.
std::optional<std::string> find_windows_player(const EnvironmentLookup& environment,
                                               const PathExists& exists) {
  std::vector<std::string> bases;
  for (const std::string_view variable : kBaseFolderVariables) {
    if (auto folder = environment(variable)) {
      bases.push_back(std::move(*folder));
    }
  }
  for (const std::string_view candidate : kCandidates) {
    for (const std::string& base : bases) {
      if (std::string path = join_windows_path(base, candidate); exists(path)) {
        return path;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> launch_windows_player(const std::string& url,
                                                 const EnvironmentLookup& environment,
                                                 const PathExists& exists,
                                                 const ProcessStarter& start) {
  if (!is_playable_url(url)) {
    return std::string{kUnplayableUrl};
  }
  const auto player = find_windows_player(environment, exists);
  if (!player) {
    return std::string{kNoWindowsPlayer};
  }
  return start(*player, url);
}

} // namespace movra
