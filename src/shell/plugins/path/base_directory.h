#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell::path {

// The page names the folders it asks for by these numbers.
enum class BaseDirectory {
  audio = 1,
  cache = 2,
  config = 3,
  data = 4,
  local_data = 5,
  document = 6,
  download = 7,
  picture = 8,
  public_share = 9,
  video = 10,
  temp = 12,
  app_config = 13,
  app_data = 14,
  app_local_data = 15,
  app_cache = 16,
  app_log = 17,
  desktop = 18,
  font = 20,
  home = 21,
  runtime = 22,
  template_ = 23,
};

std::optional<BaseDirectory> base_directory_from_number(long long number);

struct FolderAnswer {
  std::string path;  // set when found
  std::string error; // otherwise, why not
};

// Finds the folder of the user: on Linux from the environment (HOME, the XDG base folders and the
// user folders in user-dirs.dirs), on Windows from the shell's known folders. `identifier` names
// the app's own folders.
FolderAnswer locate(BaseDirectory directory, const std::string& identifier);

// The value of one entry such as XDG_DOWNLOAD_DIR in the text of a user-dirs.dirs file, with
// $HOME expanded; nothing when the entry is missing or not in one of the two allowed forms.
std::optional<std::string> user_dirs_entry(std::string_view file_text, std::string_view key,
                                           const std::string& home);

} // namespace shell::path
