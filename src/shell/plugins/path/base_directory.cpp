#include "shell/plugins/path/base_directory.h"

#include <algorithm>
#include <sstream>

namespace shell::path {

std::optional<BaseDirectory> base_directory_from_number(long long number) {
  const bool known = (number >= 1 && number <= 10) || (number >= 12 && number <= 18) ||
                     (number >= 20 && number <= 23);
  if (!known)
    return std::nullopt;
  return static_cast<BaseDirectory>(number);
}

std::optional<std::string> user_dirs_entry(std::string_view file_text, std::string_view key,
                                           const std::string& home) {
  std::istringstream lines{std::string(file_text)};
  std::string line;
  std::optional<std::string> found;
  while (std::getline(lines, line)) {
    std::string_view rest(line);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    if (!rest.starts_with(key) || !rest.substr(key.size()).starts_with("=\""))
      continue;
    rest.remove_prefix(key.size() + 2);
    std::string value;
    for (std::size_t i = 0; i < rest.size() && rest[i] != '"'; ++i)
      value += (rest[i] == '\\' && i + 1 < rest.size()) ? rest[++i] : rest[i];
    if (value == "$HOME" || value.starts_with("$HOME/"))
      found = home + value.substr(5);
    else if (value.starts_with('/'))
      found = value;
  }
  if (found && found->size() > 1 && found->back() == '/')
    found->pop_back();
  return found;
}

} // namespace shell::path
