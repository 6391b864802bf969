#include "version_resource.h"

#include <cstring>

namespace movra::windows_testing {
namespace {

// Every node and every value starts on a 32-bit boundary of the resource.
std::size_t aligned(std::size_t offset) {
  return (offset + 3) & ~std::size_t{3};
}

std::uint16_t word_at(std::string_view data, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(data[offset]) |
                                    static_cast<unsigned char>(data[offset + 1]) << 8);
}

// Layout: wLength, wValueLength, wType, the key (UTF-16, zero-terminated), padding, the value
// (wValueLength counts UTF-16 units for text, bytes otherwise), padding, the children.
std::optional<VersionNode> parse_node(std::string_view data, std::size_t offset) {
  if (offset + 6 > data.size()) {
    return std::nullopt;
  }
  const std::size_t end = offset + word_at(data, offset);
  const std::size_t value_length = word_at(data, offset + 2);
  VersionNode node;
  node.type = word_at(data, offset + 4);
  if (end > data.size() || end < offset + 6) {
    return std::nullopt;
  }
  std::size_t position = offset + 6;
  for (;; position += 2) {
    if (position + 2 > end) {
      return std::nullopt;
    }
    if (const wchar_t unit = word_at(data, position); unit != 0) {
      node.key += unit;
    } else {
      break;
    }
  }
  position = aligned(position + 2);
  const std::size_t value_bytes = node.type == 1 ? value_length * 2 : value_length;
  if (position + value_bytes > end) {
    return std::nullopt;
  }
  node.value = std::string{data.substr(position, value_bytes)};
  position = aligned(position + value_bytes);
  while (position < end) {
    auto child = parse_node(data, position);
    if (!child) {
      return std::nullopt;
    }
    position = aligned(position + word_at(data, position));
    node.children.push_back(std::move(*child));
  }
  return node;
}

} // namespace

std::wstring VersionNode::text() const {
  std::wstring units;
  for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
    const wchar_t unit = word_at(value, i);
    if (unit == 0) {
      break;
    }
    units += unit;
  }
  return units;
}

std::optional<VersionNode> parse_version_resource(std::string_view data) {
  return parse_node(data, 0);
}

} // namespace movra::windows_testing
