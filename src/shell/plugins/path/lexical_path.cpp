#include "shell/plugins/path/lexical_path.h"

#include <filesystem>

namespace shell::path {

namespace {

namespace fs = std::filesystem;

std::string_view without_trailing_separators(std::string_view path) {
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  return path;
}

} // namespace

std::string normalize(std::string_view path) {
  std::string normal = fs::path(path).lexically_normal().generic_string();
  if (normal.size() > 1 && normal.back() == '/')
    normal.pop_back();
  return normal.empty() ? "." : normal;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty())
      continue;
    if (!joined.empty())
      joined += '/';
    joined += part;
  }
  return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view base) {
  fs::path resolved(base);
  for (const auto& part : parts)
    resolved /= part; // an absolute part replaces what came before
  return normalize(resolved.generic_string());
}

std::optional<std::string> dirname(std::string_view path) {
  const auto trimmed = without_trailing_separators(path);
  if (trimmed.empty() || trimmed == "/")
    return std::nullopt;
  const std::string parent = fs::path(trimmed).parent_path().generic_string();
  return parent.empty() ? "." : parent;
}

std::optional<std::string> basename(std::string_view path, std::string_view suffix) {
  std::string name = fs::path(without_trailing_separators(path)).filename().generic_string();
  if (name.empty() || name == "." || name == ".." || name == "/")
    return std::nullopt;
  if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix))
    name.resize(name.size() - suffix.size());
  return name;
}

std::optional<std::string> extname(std::string_view path) {
  const auto name = basename(path);
  if (!name)
    return std::nullopt;
  const std::string extension = fs::path(*name).extension().generic_string();
  if (extension.size() < 2)
    return std::nullopt;
  return extension.substr(1);
}

bool is_absolute(std::string_view path) {
  return fs::path(path).is_absolute();
}

} // namespace shell::path
