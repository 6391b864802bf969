#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell::updater {

// Replaces `target` by `bytes` atomically: the new file is written beside it with the old one's
// mode, flushed, renamed over it, and the folder flushed. The old program keeps running from its
// open file. Nothing on success, else a text for the page.
std::optional<std::string> replace_executable(const std::filesystem::path& target,
                                              std::string_view bytes);

// The file of the running program.
std::filesystem::path running_executable();

} // namespace shell::updater
