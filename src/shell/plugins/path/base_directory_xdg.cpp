#include "shell/plugins/path/base_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

// The folders of a freedesktop system: HOME, the XDG base folders and user-dirs.dirs.
namespace shell::path {

namespace {

namespace fs = std::filesystem;

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// XDG base folders must be absolute; anything else is ignored as if unset.
std::string xdg_home(const char* name, const std::string& home, std::string_view fallback) {
  const std::string value = variable(name);
  if (!value.empty() && value.front() == '/')
    return value;
  return home + "/" + std::string(fallback);
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A user folder from user-dirs.dirs; some have a conventional fallback when the file says
// nothing, the others are then not configured.
FolderAnswer user_folder(std::string_view key, std::string_view fallback, const std::string& home) {
  const fs::path file = fs::path(xdg_home("XDG_CONFIG_HOME", home, ".config")) / "user-dirs.dirs";
  if (auto found = user_dirs_entry(read_file(file), key, home))
    return {*found, {}};
  if (!fallback.empty())
    return {home + "/" + std::string(fallback), {}};
  return {{}, std::string(key) + " is not configured"};
}

std::string temp_folder() {
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  return error ? "/tmp" : temp.generic_string();
}

FolderAnswer app_folder(const FolderAnswer& base, const std::string& identifier,
                        std::string_view below = {}) {
  if (base.path.empty())
    return base;
  std::string path = base.path + "/" + identifier;
  if (!below.empty())
    path += "/" + std::string(below);
  return {path, {}};
}

FolderAnswer user_base(BaseDirectory directory, const std::string& home) {
  switch (directory) {
  case BaseDirectory::audio:
    return user_folder("XDG_MUSIC_DIR", {}, home);
  case BaseDirectory::document:
    return user_folder("XDG_DOCUMENTS_DIR", {}, home);
  case BaseDirectory::download:
    return user_folder("XDG_DOWNLOAD_DIR", "Downloads", home);
  case BaseDirectory::picture:
    return user_folder("XDG_PICTURES_DIR", {}, home);
  case BaseDirectory::public_share:
    return user_folder("XDG_PUBLICSHARE_DIR", {}, home);
  case BaseDirectory::video:
    return user_folder("XDG_VIDEOS_DIR", {}, home);
  case BaseDirectory::desktop:
    return user_folder("XDG_DESKTOP_DIR", "Desktop", home);
  case BaseDirectory::template_:
    return user_folder("XDG_TEMPLATES_DIR", {}, home);
  case BaseDirectory::cache:
    return {xdg_home("XDG_CACHE_HOME", home, ".cache"), {}};
  case BaseDirectory::config:
    return {xdg_home("XDG_CONFIG_HOME", home, ".config"), {}};
  case BaseDirectory::data:
  case BaseDirectory::local_data:
    return {xdg_home("XDG_DATA_HOME", home, ".local/share"), {}};
  case BaseDirectory::font:
    return {xdg_home("XDG_DATA_HOME", home, ".local/share") + "/fonts", {}};
  case BaseDirectory::home:
    return {home, {}};
  case BaseDirectory::temp:
    return {temp_folder(), {}};
  case BaseDirectory::runtime: {
    const std::string runtime = variable("XDG_RUNTIME_DIR");
    return runtime.empty() ? FolderAnswer{{}, "XDG_RUNTIME_DIR is not set"}
                           : FolderAnswer{runtime, {}};
  }
  default:
    return {{}, "unknown base directory"};
  }
}

} // namespace

FolderAnswer locate(BaseDirectory directory, const std::string& identifier) {
  const std::string home = variable("HOME");
  if (home.empty())
    return {{}, "the home folder is unknown: HOME is not set"};
  switch (directory) {
  case BaseDirectory::app_config:
    return app_folder(user_base(BaseDirectory::config, home), identifier);
  case BaseDirectory::app_data:
  case BaseDirectory::app_local_data:
    return app_folder(user_base(BaseDirectory::data, home), identifier);
  case BaseDirectory::app_cache:
    return app_folder(user_base(BaseDirectory::cache, home), identifier);
  case BaseDirectory::app_log:
    return app_folder(user_base(BaseDirectory::data, home), identifier, "logs");
  default:
    return user_base(directory, home);
  }
}

} // namespace shell::path
