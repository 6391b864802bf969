#include "shell/core/resource_stream.h"

namespace shell {

std::optional<PluginResource> plugin_resource(std::string_view url) {
  const auto authority = url.find("://");
  if (authority == std::string_view::npos)
    return std::nullopt;
  const auto path_start = url.find('/', authority + 3);
  if (path_start == std::string_view::npos)
    return std::nullopt;
  std::string_view path = url.substr(path_start);
  path = path.substr(0, path.find_first_of("?#"));
  if (!path.starts_with(kPluginResourcePrefix))
    return std::nullopt;
  path.remove_prefix(kPluginResourcePrefix.size());
  const auto name_end = path.find('/');
  if (name_end == std::string_view::npos)
    return PluginResource{std::string(path), {}};
  return PluginResource{std::string(path.substr(0, name_end)),
                        std::string(path.substr(name_end + 1))};
}

} // namespace shell
