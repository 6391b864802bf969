#include "shell/plugins/http/url_scope.h"

#include "shell/acl/pattern.h"
#include "shell/net/curl_handles.h"

#include <algorithm>
#include <cctype>

namespace shell::http {

namespace {

std::optional<std::string> part(CURLU* url, CURLUPart which) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, 0) != CURLUE_OK)
    return std::nullopt;
  net::CurlString owned(text);
  return std::string(owned.get());
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool matches_any(const std::vector<Json>& values, const std::string& url) {
  return std::any_of(values.begin(), values.end(), [&](const Json& value) {
    const auto pattern = value.find("url");
    return pattern != value.end() && pattern->is_string() &&
           acl::matches(pattern->get_ref<const std::string&>(), url);
  });
}

} // namespace

std::optional<std::string> canonical_url(const std::string& text) {
  net::ensure_curl_initialized();
  net::CurlUrl url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  const auto scheme = part(url.get(), CURLUPART_SCHEME);
  const auto host = part(url.get(), CURLUPART_HOST);
  if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty())
    return std::nullopt;
  if (part(url.get(), CURLUPART_USER) || part(url.get(), CURLUPART_PASSWORD))
    return std::nullopt;
  std::string canonical = *scheme + "://" + lower(*host);
  if (const auto port = part(url.get(), CURLUPART_PORT))
    canonical += ":" + *port;
  canonical += part(url.get(), CURLUPART_PATH).value_or("/");
  if (const auto query = part(url.get(), CURLUPART_QUERY))
    canonical += "?" + *query;
  return canonical;
}

bool scope_allows(const Scope& scope, const std::string& url) {
  return matches_any(scope.allow, url) && !matches_any(scope.deny, url);
}

std::string scope_refusal(const std::string& url) {
  return "url not allowed on the configured scope: " + url;
}

} // namespace shell::http
