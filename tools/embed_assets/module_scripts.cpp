#include "module_scripts.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace shell::embed {
namespace {

constexpr std::string_view kSpaces = " \t\n\r\f";
constexpr std::string_view kScriptOpen = "<script";

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ignoring_case(char a, char b) {
  return ascii_lower(a) == ascii_lower(b);
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_ignoring_case);
}

std::size_t find_ignoring_case(std::string_view text, std::string_view needle, std::size_t from) {
  const auto found =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                  text.end(), needle.begin(), needle.end(), same_ignoring_case);
  return found == text.end() ? std::string_view::npos
                             : static_cast<std::size_t>(found - text.begin());
}

std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

std::size_t end_or_size(std::size_t position, std::string_view text) {
  return std::min(position, text.size());
}

std::size_t skip_spaces(std::string_view text, std::size_t at) {
  return end_or_size(text.find_first_not_of(kSpaces, at), text);
}

struct ScriptTag {
  std::string type;
  std::optional<std::string> src;
};

struct Attribute {
  std::string name;
  std::string value;
};

// Reads the attribute whose name starts at `at`; returns the position just after it.
std::size_t read_attribute(std::string_view html, std::size_t at, Attribute& attribute) {
  const std::size_t name_end = end_or_size(html.find_first_of(" \t\n\r\f/>=", at), html);
  attribute.name = html.substr(at, name_end - at);
  std::transform(attribute.name.begin(), attribute.name.end(), attribute.name.begin(), ascii_lower);
  std::size_t pos = skip_spaces(html, name_end);
  if (pos == html.size() || html[pos] != '=') {
    return name_end;
  }
  pos = skip_spaces(html, pos + 1);
  if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
    const std::size_t close = end_or_size(html.find(html[pos], pos + 1), html);
    attribute.value = html.substr(pos + 1, close - pos - 1);
    return std::min(close + 1, html.size());
  }
  const std::size_t value_end = end_or_size(html.find_first_of(" \t\n\r\f>", pos), html);
  attribute.value = html.substr(pos, value_end - pos);
  return value_end;
}

// Reads the attributes of a script start tag from `at` up to its '>'; returns the position after.
std::size_t read_script_tag(std::string_view html, std::size_t at, ScriptTag& tag) {
  for (at = skip_spaces(html, at); at < html.size() && html[at] != '>';
       at = skip_spaces(html, at)) {
    Attribute attribute;
    const std::size_t next = read_attribute(html, at, attribute);
    at = std::max(next, at + 1); // a stray '/' or '=' must not stall the scan
    if (attribute.name == "type") {
      tag.type = attribute.value;
    } else if (attribute.name == "src" && !tag.src) {
      tag.src = attribute.value;
    }
  }
  return std::min(at + 1, html.size());
}

bool opens_script(std::string_view html, std::size_t at) {
  if (!equals_ignoring_case(html.substr(at, kScriptOpen.size()), kScriptOpen)) {
    return false;
  }
  const std::size_t after = at + kScriptOpen.size();
  return after == html.size() || kSpaces.find(html[after]) != std::string_view::npos ||
         html[after] == '>' || html[after] == '/';
}

bool is_module(const ScriptTag& tag) {
  return equals_ignoring_case(trim(tag.type), "module");
}

// The page sits at the root, so relative and absolute paths resolve alike.
std::optional<std::string> same_origin_key(std::string_view src) {
  src = trim(src);
  src = src.substr(0, src.find_first_of("?#"));
  if (src.empty() || src.starts_with("//") || src.find(':') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string absolute = src.front() == '/' ? "" : "/";
  absolute += src;
  return std::filesystem::path(absolute).lexically_normal().generic_string();
}

void add_key(const ScriptTag& tag, std::vector<std::string>& keys) {
  if (!is_module(tag) || !tag.src) {
    return;
  }
  const std::optional<std::string> key = same_origin_key(*tag.src);
  if (key && std::find(keys.begin(), keys.end(), *key) == keys.end()) {
    keys.push_back(*key);
  }
}

} // namespace

std::vector<std::string> module_script_keys(std::string_view html) {
  std::vector<std::string> keys;
  std::size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    if (html.substr(at).starts_with("<!--")) {
      at = end_or_size(html.find("-->", at + 4), html);
    } else if (opens_script(html, at)) {
      ScriptTag tag;
      at = read_script_tag(html, at + kScriptOpen.size(), tag);
      add_key(tag, keys);
      at = end_or_size(find_ignoring_case(html, "</script", at), html);
    } else {
      ++at;
    }
  }
  return keys;
}

} // namespace shell::embed
