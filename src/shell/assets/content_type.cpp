/*
 * Picks a MIME type for an embedded asset from its key and its bytes. content_type_for returns the
 * SVG type for any ".svg" key at once. For other keys it sniffs the bytes for an HTML opening or a
 * JPEG, WOFF or PNG signature, and only when none matches does it fall back to the key's
 * lowercased extension and then to a generic binary type. Content therefore overrides the name: an
 * "app.js" whose bytes start with "<html>" is served as HTML.
 */
#include "shell/assets/content_type.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace shell {
namespace {

constexpr std::string_view kHtml = "text/html";
constexpr std::string_view kJpeg = "image/jpeg";
constexpr std::string_view kWoff = "application/font-woff";
constexpr std::string_view kPng = "image/png";
constexpr std::string_view kSvg = "image/svg+xml";

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_html_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool starts_with_bytes(std::span<const unsigned char> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char p, unsigned char b) { return static_cast<unsigned char>(p) == b; });
}

// A tag name only counts when the tag ends there, so "<htmlfoo" stays unrecognised.
bool starts_with_tag(std::span<const unsigned char> bytes, std::string_view tag) {
  // The bytes must be longer than the tag, so that the character right after the tag can be
  // checked.
  if (bytes.size() <= tag.size()) {
    return false;
  }
  // Each input byte is lowercased before comparing, so "<!DOCTYPE HTML>" matches; tags must
  // therefore be passed in lowercase.
  const bool same = std::equal(tag.begin(), tag.end(), bytes.begin(), [](char t, unsigned char b) {
    return t == ascii_lower(static_cast<char>(b));
  });
  const unsigned char after = bytes[tag.size()];
  return same && (after == '>' || is_html_space(after));
}

bool looks_like_html(std::span<const unsigned char> bytes) {
  // Leading HTML whitespace is skipped before the tag test.
  const auto text = std::find_if_not(bytes.begin(), bytes.end(), is_html_space);
  const auto rest = bytes.subspan(static_cast<std::size_t>(text - bytes.begin()));
  return starts_with_tag(rest, "<!doctype html") || starts_with_tag(rest, "<html");
}

std::optional<std::string_view> sniff(std::span<const unsigned char> bytes) {
  if (looks_like_html(bytes)) {
    return kHtml;
  }
  if (starts_with_bytes(bytes, "\xFF\xD8\xFF")) {
    return kJpeg;
  }
  if (starts_with_bytes(bytes, "wOFF")) {
    return kWoff;
  }
  if (starts_with_bytes(bytes, "\x89PNG\r\n\x1A\n")) {
    return kPng;
  }
  return std::nullopt;
}

std::string lowercase_extension(std::string_view key) {
  const std::size_t name_start = key.rfind('/') + 1; // npos + 1 == 0 when there is no folder
  const std::size_t dot = key.rfind('.');
  // A dot inside a folder name is not an extension: "/a.b/c" gives none, while "/x.tar.GZ" gives
  // ".gz".
  if (dot == std::string_view::npos || dot < name_start) {
    return {};
  }
  std::string extension(key.substr(dot));
  std::transform(extension.begin(), extension.end(), extension.begin(), ascii_lower);
  return extension;
}

std::string_view type_for_extension(std::string_view extension) {
  struct Mapping {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr std::array<Mapping, 11> kTypes{{
      {".html", kHtml},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".woff", kWoff},
      {".woff2", "font/woff2"},
      {".jpg", kJpeg},
      {".jpeg", kJpeg},
      {".png", kPng},
      {".svg", kSvg},
      {".json", "application/json"},
  }};
  const auto* found = std::find_if(kTypes.begin(), kTypes.end(),
                                   [&](const Mapping& m) { return m.extension == extension; });
  // Unknown or missing extensions fall back to a generic binary type.
  return found == kTypes.end() ? "application/octet-stream" : found->type;
}

} // namespace

std::string_view content_type_for(std::string_view key, std::span<const unsigned char> bytes) {
  const std::string extension = lowercase_extension(key);
  // SVG is XML text that may legitimately open with markup resembling HTML.
  if (extension == ".svg") {
    return kSvg;
  }
  // value_or evaluates the extension lookup even when sniffing succeeds, but the sniffed type
  // still wins.
  return sniff(bytes).value_or(type_for_extension(extension));
}

} // namespace shell
