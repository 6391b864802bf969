#pragma once

#include <optional>
#include <string>

namespace movra {

// Starts `program` with `argument` as its only argument and lets it run on its own: the process
// and thread handles are closed at once and nothing waits for it. Answers nullopt, or the
// system's error text when the start fails.
std::optional<std::string> start_windows_process(const std::string& program,
                                                 const std::string& argument);

// Whether `path` exists as anything at all, links followed.
bool windows_path_exists(const std::string& path);

} // namespace movra
