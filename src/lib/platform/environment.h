#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace movra::platform {

// The variable's value as UTF-8, or nullopt when it is unset. On Windows the value is read as
// UTF-16 and a value that is not valid Unicode (an unpaired surrogate) counts as unset; elsewhere
// the bytes are passed on as the system holds them.
std::optional<std::string> environment_variable(const std::string& name);

// A path from UTF-8 text; on Windows the text is not taken for the ANSI code page.
inline std::filesystem::path utf8_path(std::string_view text) {
#ifdef _WIN32
  return std::filesystem::path{std::u8string{text.begin(), text.end()}};
#else
  return std::filesystem::path{std::string{text}};
#endif
}

} // namespace movra::platform
