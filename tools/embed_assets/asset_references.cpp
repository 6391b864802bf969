#include "asset_references.h"

#include "html_tags.h"
#include "shell/assets/percent_decode.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <unordered_set>

namespace shell::embed {
namespace {

constexpr std::string_view kSpaces = " \t\n\r\f";

std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool opens_url(std::string_view css, std::size_t at) {
  constexpr std::string_view kUrl = "url(";
  if (css.size() - at < kUrl.size() || (at > 0 && is_name_char(css[at - 1]))) {
    return false;
  }
  return std::equal(kUrl.begin(), kUrl.end(), css.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, char b) { return a == ascii_lower(b); });
}

// Reads the string whose opening quote is at `at` into `text`, escapes resolved; returns the
// position after its closing quote.
std::size_t read_css_string(std::string_view css, std::size_t at, std::string& text) {
  const char quote = css[at];
  for (++at; at < css.size() && css[at] != quote; ++at) {
    if (css[at] == '\\' && at + 1 < css.size()) {
      ++at;
    }
    text += css[at];
  }
  return std::min(at + 1, css.size());
}

void add_unique(std::vector<std::string>& keys, std::optional<std::string> key) {
  if (key && std::find(keys.begin(), keys.end(), *key) == keys.end()) {
    keys.push_back(std::move(*key));
  }
}

bool ends_with_css(std::string_view key) {
  return key.ends_with(".css");
}

} // namespace

std::optional<std::string> local_asset_key(std::string_view reference,
                                           std::string_view referrer_key) {
  reference = trim(reference);
  reference = reference.substr(0, reference.find_first_of("?#"));
  const std::size_t colon = reference.find(':');
  if (reference.empty() || reference.starts_with("//") ||
      (colon != std::string_view::npos && colon < reference.find('/'))) {
    return std::nullopt;
  }
  std::string path;
  if (reference.front() != '/') {
    path = referrer_key.substr(0, referrer_key.rfind('/') + 1);
  }
  path += percent_decode_lossy(reference);
  return std::filesystem::path(path).lexically_normal().generic_string();
}

std::vector<std::string> page_asset_keys(std::string_view html, std::string_view page_key) {
  std::vector<std::string> keys;
  for (const HtmlTag& tag : html_start_tags(html)) {
    if (const std::string* src = tag.attribute("src")) {
      add_unique(keys, local_asset_key(*src, page_key));
    }
    if (const std::string* href = tag.attribute("href"); href && tag.name == "link") {
      add_unique(keys, local_asset_key(*href, page_key));
    }
  }
  return keys;
}

std::vector<std::string> style_asset_keys(std::string_view css, std::string_view sheet_key) {
  std::vector<std::string> keys;
  std::size_t at = 0;
  while (at < css.size()) {
    if (css.substr(at).starts_with("/*")) {
      const std::size_t close = css.find("*/", at + 2);
      at = close == std::string_view::npos ? css.size() : close + 2;
    } else if (css[at] == '"' || css[at] == '\'') {
      std::string ignored;
      at = read_css_string(css, at, ignored);
    } else if (opens_url(css, at)) {
      at = css.find_first_not_of(kSpaces, at + 4);
      if (at == std::string_view::npos) {
        break;
      }
      std::string reference;
      if (css[at] == '"' || css[at] == '\'') {
        at = read_css_string(css, at, reference);
      } else {
        const std::size_t close = std::min(css.find(')', at), css.size());
        reference = css.substr(at, close - at);
        at = close;
      }
      add_unique(keys, local_asset_key(reference, sheet_key));
    } else {
      ++at;
    }
  }
  return keys;
}

std::vector<DanglingReference> dangling_references(const std::vector<DistFile>& files) {
  std::unordered_set<std::string_view> present;
  for (const DistFile& file : files) {
    present.insert(file.key);
  }
  std::vector<DanglingReference> dangling;
  for (const DistFile& file : files) {
    const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()),
                                file.bytes.size());
    std::vector<std::string> keys;
    if (file.key == "/index.html") {
      keys = page_asset_keys(text, file.key);
    } else if (ends_with_css(file.key)) {
      keys = style_asset_keys(text, file.key);
    }
    for (std::string& key : keys) {
      if (!present.contains(key)) {
        dangling.push_back({file.key, std::move(key)});
      }
    }
  }
  return dangling;
}

void check_references(const std::vector<DistFile>& files) {
  const std::vector<DanglingReference> dangling = dangling_references(files);
  if (dangling.empty()) {
    return;
  }
  std::string message = "files that the page needs are missing from the dist folder:";
  for (const DanglingReference& reference : dangling) {
    message += "\n  " + reference.key + " (referenced by " + reference.referrer + ")";
  }
  throw std::runtime_error(message);
}

} // namespace shell::embed
