#include "playback.h"

#include <algorithm>
#include <array>

namespace movra {
namespace {

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool is_web_scheme(std::string_view scheme) {
  constexpr std::array<std::string_view, 2> kWebSchemes{"http", "https"};
  return std::ranges::any_of(kWebSchemes, [scheme](std::string_view web) {
    return std::ranges::equal(scheme, web, {}, ascii_lower);
  });
}

std::string_view host_of(std::string_view authority) {
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    return close == std::string_view::npos ? std::string_view{} : authority.substr(1, close - 1);
  }
  return authority.substr(0, authority.find(':'));
}

} // namespace

bool is_playable_url(std::string_view url) {
  constexpr std::string_view kSeparator = "://";
  const auto separator = url.find(kSeparator);
  if (separator == std::string_view::npos || !is_web_scheme(url.substr(0, separator))) {
    return false;
  }
  const std::string_view rest = url.substr(separator + kSeparator.size());
  return !host_of(rest.substr(0, rest.find_first_of("/?#"))).empty();
}

} // namespace movra
