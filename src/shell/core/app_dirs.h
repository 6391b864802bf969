#pragma once

#include <filesystem>
#include <string>

namespace shell {

// The user's data and cache folders, read at call time: on Linux as the XDG rules name them
// ($XDG_DATA_HOME, else ~/.local/share; $XDG_CACHE_HOME, else ~/.cache), on Windows %APPDATA% and
// %LOCALAPPDATA%.
std::filesystem::path user_data_dir();
std::filesystem::path user_cache_dir();

// The app's own folder inside them, named by its identifier.
std::filesystem::path app_data_dir(const std::string& identifier);
std::filesystem::path app_cache_dir(const std::string& identifier);

} // namespace shell
