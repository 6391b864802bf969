#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell::updater {

// Installs the verified update `bytes` the way this build's installer kind asks (installer_kind.h);
// nothing on success, else a text for the page.
//
// A bare executable is replaced atomically: the new file is written beside `target` (empty: the
// running program's file) with the old one's mode, flushed, renamed over it, and the folder
// flushed. The old program keeps running from its open file.
//
// An NSIS installer is saved in a new folder of its own inside `target` (empty: the user's
// temporary folder) and started through the system shell with the verb "open"; then the process
// ends with exit code 0, so that the installer can replace the program's files. This returns only
// when the installer could not be started.
std::optional<std::string> install_update(const std::filesystem::path& target,
                                          std::string_view bytes);

} // namespace shell::updater
