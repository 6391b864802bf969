#include "shell/acl/pattern.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace shell::acl {

namespace {

struct UrlParts {
  std::string_view scheme;
  std::string_view authority;
  std::string_view rest;
};

std::optional<UrlParts> split_url(std::string_view text) {
  const auto separator = text.find("://");
  if (separator == std::string_view::npos)
    return std::nullopt;
  UrlParts parts{text.substr(0, separator), text.substr(separator + 3), {}};
  const auto end = parts.authority.find_first_of("/?#");
  if (end != std::string_view::npos) {
    parts.rest = parts.authority.substr(end);
    parts.authority = parts.authority.substr(0, end);
  }
  return parts;
}

// `single_star_crosses_slash` says whether `*` may match "/". Patterns are short, so a table over
// (pattern position, value position) keeps every case linear in the value without backtracking.
bool glob(std::string_view pattern, std::string_view value, bool single_star_crosses_slash) {
  // reachable[v]: the pattern prefix consumed so far matches value[0, v).
  std::vector<char> reachable(value.size() + 1, 0), next(value.size() + 1, 0);
  reachable[0] = 1;
  for (std::size_t p = 0; p < pattern.size();) {
    std::fill(next.begin(), next.end(), 0);
    if (pattern[p] == '*') {
      const bool double_star = p + 1 < pattern.size() && pattern[p + 1] == '*';
      const bool crosses = double_star || single_star_crosses_slash;
      for (std::size_t v = 0; v <= value.size(); ++v) {
        if (reachable[v])
          next[v] = 1;
        else if (v > 0 && next[v - 1] && (crosses || value[v - 1] != '/'))
          next[v] = 1;
      }
      p += double_star ? 2 : 1;
    } else {
      for (std::size_t v = 0; v < value.size(); ++v)
        next[v + 1] = reachable[v] && value[v] == pattern[p];
      ++p;
    }
    reachable.swap(next);
  }
  return reachable[value.size()];
}

// A wildcard in a host must not stretch over the characters that end or redirect an authority.
bool authority_glob(std::string_view pattern, std::string_view value) {
  if (value.find('@') != std::string_view::npos)
    return false;
  return glob(pattern, value, false);
}

} // namespace

bool matches(std::string_view pattern, std::string_view value) {
  const auto pattern_url = split_url(pattern);
  if (!pattern_url)
    return glob(pattern, value, false);
  const auto value_url = split_url(value);
  if (!value_url)
    return false;
  return glob(pattern_url->scheme, value_url->scheme, false) &&
         authority_glob(pattern_url->authority, value_url->authority) &&
         (pattern_url->rest.empty() || glob(pattern_url->rest, value_url->rest, true));
}

} // namespace shell::acl
