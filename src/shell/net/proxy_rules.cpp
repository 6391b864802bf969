#include "shell/net/proxy_rules.h"

#include "shell/net/curl_handles.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace shell::net {

namespace {

char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](char c) { return lower(c); });
  return result;
}

std::string upper(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  });
  return result;
}

std::vector<std::string_view> entries(std::string_view list) {
  std::vector<std::string_view> found;
  std::size_t start = 0;
  while (start < list.size()) {
    const std::size_t end = std::min(list.find_first_of("; \t\r\n", start), list.size());
    if (end > start)
      found.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return found;
}

bool has_variable(const std::string& name) {
  const CurlString value(curl_getenv(name.c_str()));
  return value != nullptr;
}

// "*" matches any run of characters, including none.
bool wildcard_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && lower(pattern[p]) == lower(text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

bool entry_matches(std::string_view entry, const ProxyTarget& target) {
  if (entry == "<local>")
    return target.host.find_first_of(".:") == std::string::npos;
  if (const auto separator = entry.find("://"); separator != std::string_view::npos) {
    if (lower(entry.substr(0, separator)) != target.scheme)
      return false;
    entry.remove_prefix(separator + 3);
  }
  // A port after the last colon, unless that colon lies inside an IPv6 address.
  const auto colon = entry.rfind(':');
  if (colon != std::string_view::npos && entry.find(']', colon) == std::string_view::npos &&
      (entry.front() == '[' || entry.find(':') == colon)) {
    if (!wildcard_match(entry.substr(colon + 1), std::to_string(target.port)))
      return false;
    entry = entry.substr(0, colon);
  }
  return wildcard_match(entry, target.host);
}

} // namespace

std::optional<ProxyTarget> proxy_target(const std::string& url) {
  ensure_curl_initialized();
  const CurlUrl parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  const auto part = [&](CURLUPart which, unsigned flags) {
    char* text = nullptr;
    curl_url_get(parsed.get(), which, &text, flags);
    return CurlString(text);
  };
  const CurlString scheme = part(CURLUPART_SCHEME, 0);
  const CurlString host = part(CURLUPART_HOST, 0);
  const CurlString port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port)
    return std::nullopt;
  return ProxyTarget{lower(scheme.get()), lower(host.get()), std::stol(port.get())};
}

bool environment_names_proxy(std::string_view scheme) {
  const std::string own = lower(scheme) + "_proxy";
  if (has_variable(own))
    return true;
  // libcurl never reads HTTP_PROXY, which a CGI program's request could set.
  if (own != "http_proxy" && has_variable(upper(own)))
    return true;
  return has_variable("all_proxy") || has_variable("ALL_PROXY");
}

std::string proxy_for_scheme(std::string_view list, std::string_view scheme) {
  std::string_view common;
  for (const std::string_view entry : entries(list)) {
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (common.empty())
        common = entry;
    } else if (lower(entry.substr(0, equals)) == lower(scheme)) {
      return std::string(entry.substr(equals + 1));
    }
  }
  return std::string(common);
}

bool bypasses_proxy(std::string_view bypass_list, const ProxyTarget& target) {
  const auto list = entries(bypass_list);
  return std::any_of(list.begin(), list.end(),
                     [&](std::string_view entry) { return entry_matches(entry, target); });
}

} // namespace shell::net
