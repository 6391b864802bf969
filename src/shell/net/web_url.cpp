#include "shell/net/web_url.h"

#include "shell/net/curl_handles.h"

#include <string_view>

namespace shell::net {

namespace {

CurlString url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK)
    return nullptr;
  return CurlString(text);
}

} // namespace

bool is_web_url(const std::string& url) {
  ensure_curl_initialized();
  const CurlUrl parsed(curl_url());
  // Without a default scheme libcurl refuses relative references instead of guessing.
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return false;
  const CurlString scheme = url_part(parsed.get(), CURLUPART_SCHEME);
  const CurlString host = url_part(parsed.get(), CURLUPART_HOST);
  if (!scheme || !host || *host.get() == '\0')
    return false;
  const std::string_view name(scheme.get());
  return name == "http" || name == "https";
}

} // namespace shell::net
