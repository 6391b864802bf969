#pragma once

#include "shell/core/json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Reads one argument of a page call; nothing when it is missing or of another type.
inline const std::string* string_arg(const Json& args, std::string_view key) {
  const auto found = args.find(key);
  return found != args.end() && found->is_string() ? &found->get_ref<const std::string&>()
                                                   : nullptr;
}

// A list of texts; nothing when any element is not a text.
inline std::optional<std::vector<std::string>> strings_arg(const Json& args, std::string_view key) {
  const auto found = args.find(key);
  if (found == args.end() || !found->is_array())
    return std::nullopt;
  std::vector<std::string> texts;
  for (const auto& element : *found) {
    if (!element.is_string())
      return std::nullopt;
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

inline std::string invalid_args(std::string_view command, std::string_view expected) {
  return "invalid args for command " + std::string(command) + ": expected " + std::string(expected);
}

} // namespace shell
