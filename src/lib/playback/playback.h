#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace movra {

// Both commands answer nullopt once a player has been started with the URL, or the failure text
// for the page. Neither waits for the player.
std::optional<std::string> open_windows_playback(const std::string& url);
std::optional<std::string> open_linux_playback(const std::string& url);

// Players receive the URL as an argument, so anything but a web address (an option such as "-x",
// a local file) is refused before a player is looked for.
bool is_playable_url(std::string_view url);
inline constexpr std::string_view kUnplayableUrl = "only absolute http(s) URLs can be played";

// The Windows search, written against the operating system's services so that it can run anywhere.
// The lookup answers nullopt for a variable that is unset or not valid Unicode; the starter answers
// nullopt once the process runs, or the system's error text.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;
using PathExists = std::function<bool(const std::string& path)>;
using ProcessStarter =
    std::function<std::optional<std::string>(const std::string& program, const std::string& url)>;
inline constexpr std::string_view kNoWindowsPlayer =
    "neither Windows Media Player nor Chrome/Edge found";

std::optional<std::string> find_windows_player(const EnvironmentLookup& environment,
                                               const PathExists& exists);
std::optional<std::string> launch_windows_player(const std::string& url,
                                                 const EnvironmentLookup& environment,
                                                 const PathExists& exists,
                                                 const ProcessStarter& start);

// The first player in PATH (a colon-separated list; empty and relative entries are skipped) that is
// an executable regular file, trying each player in every folder before the next player.
std::optional<std::filesystem::path> find_linux_player(std::string_view search_path);
inline constexpr std::string_view kNoLinuxPlayer = "no suitable player found";

// Starts `program` with `argument` as its only argument, without a shell and with no descriptor
// but the standard three, and reaps it in the background. Answers nullopt or the system's error.
std::optional<std::string> start_detached(const std::filesystem::path& program,
                                          const std::string& argument);

} // namespace movra
