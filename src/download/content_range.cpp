#include "download/content_range.h"

#include <charconv>

namespace movra::download {

namespace {

std::string_view trim(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos)
    return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

} // namespace

std::optional<ContentRange> parse_content_range(std::string_view value) {
  value = trim(value);
  const auto space = value.find(' ');
  const auto slash = value.find('/');
  if (space == std::string_view::npos || slash == std::string_view::npos || slash < space ||
      !iequals(value.substr(0, space), "bytes"))
    return std::nullopt;
  const std::string_view range = trim(value.substr(space + 1, slash - space - 1));
  const std::string_view complete_text = value.substr(slash + 1);

  ContentRange result;
  if (complete_text != "*") {
    result.complete = parse_number(complete_text);
    if (!result.complete)
      return std::nullopt;
  }
  if (range == "*")
    return result.complete ? std::optional(result) : std::nullopt;

  const auto dash = range.find('-');
  if (dash == std::string_view::npos)
    return std::nullopt;
  result.first = parse_number(range.substr(0, dash));
  result.last = parse_number(range.substr(dash + 1));
  if (!result.first || !result.last || *result.last < *result.first ||
      (result.complete && *result.last >= *result.complete))
    return std::nullopt;
  return result;
}

} // namespace movra::download
