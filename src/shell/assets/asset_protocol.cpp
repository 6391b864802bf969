#include "shell/assets/asset_protocol.h"

#include "shell/assets/content_type.h"
#include "shell/assets/percent_decode.h"

#include <algorithm>
#include <array>
#include <optional>

namespace shell {
namespace {

constexpr std::string_view kStartPage = "/index.html";

std::string_view strip_query_and_fragment(std::string_view url) {
  return url.substr(0, url.find_first_of("?#"));
}

// Requests for any other origin are answered as if they asked for the root, so nothing but the
// app's own page can ever be addressed through this handler.
std::string_view path_on_origin(std::string_view url, std::string_view origin) {
  if (!url.starts_with(origin)) {
    return {};
  }
  const std::string_view rest = url.substr(origin.size());
  return rest.empty() || rest.front() == '/' ? rest : std::string_view{};
}

std::string request_path(std::string_view url, std::string_view origin) {
  std::string_view raw = path_on_origin(strip_query_and_fragment(url), origin);
  if (raw.ends_with('/')) {
    raw.remove_suffix(1);
  }
  std::string path = percent_decode_lossy(raw);
  if (path.empty()) {
    return std::string(kStartPage.substr(1));
  }
  if (path.front() == '/') {
    path.erase(0, 1);
  }
  return path;
}

// Empty and "." components are dropped; ".." stays literal, which is harmless because keys are
// only ever compared, never opened.
std::string key_for(std::string_view path) {
  std::string key = "/";
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != ".") {
      if (key.size() > 1) {
        key += '/';
      }
      key += component;
    }
    start = end + 1;
  }
  return key;
}

AssetResponse not_found(const std::string& path) {
  const std::string message = "asset not found: " + path;
  return {500, "text/plain", std::vector<unsigned char>(message.begin(), message.end())};
}

} // namespace

AssetResponse resolve_asset_request(const EmbeddedAssets& assets, std::string_view url,
                                    std::string_view app_origin) {
  const std::string path = request_path(url, app_origin);
  const std::string key = key_for(path);
  const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html",
                                              std::string(kStartPage)};
  for (const std::string& candidate : candidates) {
    if (std::optional<std::vector<unsigned char>> bytes = assets.get(candidate)) {
      std::string type(content_type_for(candidate, *bytes));
      return {200, std::move(type), std::move(*bytes)};
    }
  }
  return not_found(path);
}

} // namespace shell
