#pragma once

#include "shell/core/desktop.h"
#include "shell/core/json.h"

#include <optional>
#include <string>
#include <vector>

namespace shell::dialog {

// The page's {title, defaultPath, directory, multiple, canCreateDirectories, filters} of an open
// (`save` false) or save dialog. Nothing when a given option has the wrong type.
std::optional<FileDialog> parse_file_dialog(const Json& options, bool save);

// Null when the user cancelled; otherwise the path, or the list of paths when several could be
// chosen.
Json file_dialog_answer(const std::vector<std::string>& paths, bool multiple);

} // namespace shell::dialog
