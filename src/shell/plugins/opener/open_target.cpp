#include "shell/plugins/opener/open_target.h"

#include "shell/net/curl_handles.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace shell::opener {

namespace {

using net::CurlString;
using net::CurlUrl;

CurlString url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK)
    return nullptr;
  return CurlString(text);
}

bool is_web_address(const std::string& target) {
  net::ensure_curl_initialized();
  const CurlUrl parsed(curl_url());
  // Without a default scheme libcurl refuses relative references instead of guessing.
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, target.c_str(), 0) != CURLUE_OK)
    return false;
  const CurlString scheme = url_part(parsed.get(), CURLUPART_SCHEME);
  const CurlString host = url_part(parsed.get(), CURLUPART_HOST);
  if (!scheme || !host || *host.get() == '\0')
    return false;
  const std::string_view name(scheme.get());
  return name == "http" || name == "https";
}

bool is_existing_local_path(const std::string& target) {
  const std::filesystem::path path(target);
  std::error_code error;
  return path.is_absolute() && std::filesystem::exists(path, error);
}

} // namespace

std::optional<std::string> refuse_path_target(const std::string& target) {
  // The system reads a path only up to a NUL, so the rest of such a text would go unchecked.
  if (target.find('\0') == std::string::npos &&
      (is_web_address(target) || is_existing_local_path(target)))
    return std::nullopt;
  return "Cannot open " + target +
         ": only absolute http(s) addresses and existing local paths can be opened";
}

} // namespace shell::opener
