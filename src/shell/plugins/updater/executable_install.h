#pragma once

#include <filesystem>
#include <functional>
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
// An NSIS installer is saved in a new folder "movra-update-…" of its own inside `target` (empty:
// the user's temporary folder) and started through the system shell with the verb "open" in its
// update mode ("/UPDATE /D=<this program's folder>": no questions, a progress window, the program
// started again at the end); then `close_program` is called, which closes the program as the user
// would, and the process ends with exit code 0 at the latest 10 s later, so that the installer can
// replace the program's files. This returns only when the installer could not be started.
std::optional<std::string> install_update(const std::filesystem::path& target,
                                          std::string_view bytes,
                                          const std::function<void()>& close_program);

// Deletes the installers that earlier updates left in `target` (as for install_update) once they
// have ended; one still running is left for a later call. Nothing to do for a bare executable.
void remove_finished_installers(const std::filesystem::path& target);

} // namespace shell::updater
