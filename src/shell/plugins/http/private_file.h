#pragma once

#include <filesystem>

namespace shell::http {

// Creates `file` (and its folder) private to the user before anything writes it, and keeps it so.
// On Linux that is mode 0600, set again on every call; on Windows the file lies in the user's
// profile, whose permissions already keep others out.
void ensure_private_file(const std::filesystem::path& file);

} // namespace shell::http
