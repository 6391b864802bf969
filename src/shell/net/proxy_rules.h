#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell::net {

// The parts of a fetched address that proxy rules look at; the host in lower case, an IPv6
// address in brackets.
struct ProxyTarget {
  std::string scheme;
  std::string host;
  long port = 0;
};

std::optional<ProxyTarget> proxy_target(const std::string& url);

// True when a proxy environment variable applies to `scheme` as libcurl reads them (http_proxy,
// <scheme>_proxy or its upper-case form, all_proxy, ALL_PROXY): libcurl then decides, and the
// system's Internet settings are not asked.
bool environment_names_proxy(std::string_view scheme);

// The proxy that a Windows proxy list names for `scheme`: "host:port" serves every scheme,
// "http=host:port;https=host:port" one each, and the scheme's own entry wins. Empty when the list
// names none for it.
std::string proxy_for_scheme(std::string_view list, std::string_view scheme);

// True when a Windows bypass list sends the target direct: entries split by ";" or blanks,
// "<local>" for host names without a dot, "*" matching any run of characters, an optional
// "scheme://" before and ":port" after the host, no case.
bool bypasses_proxy(std::string_view bypass_list, const ProxyTarget& target);

} // namespace shell::net
