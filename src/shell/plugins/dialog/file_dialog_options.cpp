#include "shell/plugins/dialog/file_dialog_options.h"

namespace shell::dialog {

namespace {

template <class T> bool read(const Json& options, const char* key, T& into) {
  const auto found = options.find(key);
  if (found == options.end() || found->is_null())
    return true;
  if constexpr (std::is_same_v<T, bool>) {
    if (!found->is_boolean())
      return false;
  } else if (!found->is_string()) {
    return false;
  }
  into = found->get<T>();
  return true;
}

std::optional<FileFilter> parse_filter(const Json& value) {
  if (!value.is_object())
    return std::nullopt;
  FileFilter filter;
  if (!read(value, "name", filter.name))
    return std::nullopt;
  const auto extensions = value.find("extensions");
  if (extensions == value.end() || !extensions->is_array())
    return std::nullopt;
  for (const auto& extension : *extensions) {
    if (!extension.is_string())
      return std::nullopt;
    filter.extensions.push_back(extension.get<std::string>());
  }
  return filter;
}

bool read_filters(const Json& options, std::vector<FileFilter>& into) {
  const auto found = options.find("filters");
  if (found == options.end() || found->is_null())
    return true;
  if (!found->is_array())
    return false;
  for (const auto& value : *found) {
    auto filter = parse_filter(value);
    if (!filter)
      return false;
    into.push_back(std::move(*filter));
  }
  return true;
}

} // namespace

std::optional<FileDialog> parse_file_dialog(const Json& options, bool save) {
  if (!options.is_object() && !options.is_null())
    return std::nullopt;
  const Json& given = options.is_null() ? Json::object() : options;
  FileDialog dialog;
  bool directory = false;
  const bool valid =
      read(given, "title", dialog.title) && read(given, "defaultPath", dialog.default_path) &&
      read(given, "directory", directory) && read(given, "multiple", dialog.multiple) &&
      read(given, "canCreateDirectories", dialog.can_create_directories) &&
      read_filters(given, dialog.filters);
  if (!valid)
    return std::nullopt;
  dialog.mode = save        ? FileDialogMode::save
                : directory ? FileDialogMode::open_folder
                            : FileDialogMode::open_file;
  if (save)
    dialog.multiple = false;
  return dialog;
}

Json file_dialog_answer(const std::vector<std::string>& paths, bool multiple) {
  if (paths.empty())
    return nullptr;
  if (multiple)
    return paths;
  return paths.front();
}

} // namespace shell::dialog
