/*
 * Picks out, from a page's start tags, the script tags that have a src and whose type is module.
 * It maps each src to a table key through local_asset_key and keeps only the first occurrence of
 * each key.
 */
#include "module_scripts.h"

#include "asset_references.h"
#include "html_tags.h"

#include <algorithm>

namespace shell::embed {
namespace {

constexpr std::string_view kSpaces = " \t\n\r\f";

bool is_module(const HtmlTag& tag) {
  const std::string* type = tag.attribute("type");
  if (type == nullptr) {
    return false;
  }
  const std::size_t first = type->find_first_not_of(kSpaces);
  if (first == std::string::npos) {
    return false;
  }
  // The type is trimmed of HTML whitespace and ASCII-lower-cased before the comparison, so "
  // Module " counts. An absent type or one made only of spaces does not.
  std::string text = type->substr(first, type->find_last_not_of(kSpaces) - first + 1);
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text == "module";
}

} // namespace

std::vector<std::string> module_script_keys(std::string_view html) {
  std::vector<std::string> keys;
  for (const HtmlTag& tag : html_start_tags(html)) {
    const std::string* src = tag.attribute("src");
    if (tag.name != "script" || src == nullptr || !is_module(tag)) {
      continue;
    }
    // The page sits at the root, so relative and absolute paths resolve alike.
    const std::optional<std::string> key = local_asset_key(*src, "/index.html");
    // A src for which local_asset_key gives no key is skipped. The linear search keeps document
    // order while dropping repeats.
    if (key && std::find(keys.begin(), keys.end(), *key) == keys.end()) {
      keys.push_back(*key);
    }
  }
  return keys;
}

} // namespace shell::embed
