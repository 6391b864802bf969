#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace movra::platform {

// Path text is UTF-8 throughout the program. These two are its only way into and out of
// std::filesystem::path: under mingw the path's std::string constructor and string() read and
// write the ANSI code page, and generic_string() writes UTF-8, so a name like "Jürgen" that
// passed through both would come back garbled.

// A path from UTF-8 text, in the platform's form (on Windows every '/' becomes '\').
inline std::filesystem::path utf8_path(std::string_view text) {
#ifdef _WIN32
  std::filesystem::path path{std::u8string{text.begin(), text.end()}};
  path.make_preferred();
  return path;
#else
  return std::filesystem::path{std::string{text}};
#endif
}

// The path as UTF-8 text, separators as the path holds them.
inline std::string utf8_text(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
#else
  return path.string();
#endif
}

} // namespace movra::platform
