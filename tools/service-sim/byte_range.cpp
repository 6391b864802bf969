/*
 * Turns a Range header that names one byte range into the span to send from a body of known size,
 * or into "whole" or "unsatisfiable".
 */
#include "byte_range.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace movra::sim {

namespace {

constexpr std::string_view kUnit = "bytes=";

std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

RangeAsk part(std::uint64_t first, std::uint64_t last) {
  return {RangeAsk::Kind::part, first, last};
}

RangeAsk unsatisfiable() {
  return {RangeAsk::Kind::unsatisfiable};
}

RangeAsk suffix(std::uint64_t count, std::uint64_t size) {
  // A suffix of zero bytes, or any suffix of an empty body, cannot be served.
  if (count == 0 || size == 0)
    return unsatisfiable();
  // A suffix longer than the body asks for all of it. On 100 bytes, "-500" gives 0–99 and "-10"
  // gives 90–99.
  return part(size - std::min(count, size), size - 1);
}

} // namespace

RangeAsk read_range(std::string_view header, std::uint64_t size) {
  if (!header.starts_with(kUnit))
    return {};
  const std::string_view spec = header.substr(kUnit.size());
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos)
    return {};
  const std::string_view first_text = spec.substr(0, dash);
  const std::string_view last_text = spec.substr(dash + 1);
  if (first_text.empty()) {
    const auto count = number(last_text);
    return count ? suffix(*count, size) : RangeAsk{};
  }
  const auto first = number(first_text);
  // An open end runs to the last byte, so "bytes=10-" on 100 bytes gives 10–99.
  const auto last =
      last_text.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : number(last_text);
  // A reversed range such as "5-2" counts as malformed and is ignored. A start at or past the end
  // is unsatisfiable instead.
  if (!first || !last || *last < *first)
    return {};
  if (*first >= size)
    return unsatisfiable();
  // The end is clipped to the body, so "0-999" on 100 bytes gives 0–99.
  return part(*first, std::min(*last, size - 1));
}

} // namespace movra::sim
