/*
 * Scans HTML text from left to right for start tags, lower-casing tag and attribute names and
 * keeping attribute values as written. html_start_tags finds each '<', skips comments and anything
 * not followed by a letter, and hands each real tag to read_tag. read_tag calls read_attribute
 * repeatedly until it reaches '>' or the end of the text. After a script or style tag the scan
 * jumps to the matching close tag, which it finds ignoring case.
 */
#include "html_tags.h"

#include <algorithm>

namespace shell::embed {
namespace {

constexpr std::string_view kSpaces = " \t\n\r\f";

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), ascii_lower);
  return result;
}

std::size_t find_ignoring_case(std::string_view text, std::string_view needle, std::size_t from) {
  const auto same = [](char a, char b) { return ascii_lower(a) == ascii_lower(b); };
  // The start is clamped to the text size, so a start past the end finds nothing instead of
  // reading past the text.
  const auto found =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                  text.end(), needle.begin(), needle.end(), same);
  return found == text.end() ? std::string_view::npos
                             : static_cast<std::size_t>(found - text.begin());
}

std::size_t end_or_size(std::size_t position, std::string_view text) {
  return std::min(position, text.size());
}

std::size_t skip_spaces(std::string_view text, std::size_t at) {
  return end_or_size(text.find_first_not_of(kSpaces, at), text);
}

// Reads the attribute whose name starts at `at`; returns the position just after it.
std::size_t read_attribute(std::string_view html, std::size_t at, HtmlAttribute& attribute) {
  // A name ends at whitespace, '/', '>' or '='. An attribute with no '=' keeps an empty value, and
  // the scan resumes right after its name.
  const std::size_t name_end = end_or_size(html.find_first_of(" \t\n\r\f/>=", at), html);
  attribute.name = lower(html.substr(at, name_end - at));
  std::size_t pos = skip_spaces(html, name_end);
  if (pos == html.size() || html[pos] != '=') {
    return name_end;
  }
  pos = skip_spaces(html, pos + 1);
  if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
    // With no closing quote the value runs to the end of the text, so `alt="x` gives "x".
    const std::size_t close = end_or_size(html.find(html[pos], pos + 1), html);
    attribute.value = html.substr(pos + 1, close - pos - 1);
    return std::min(close + 1, html.size());
  }
  // An unquoted value ends at whitespace or '>' but not at '/', so `src=a.js/>` reads "a.js/".
  const std::size_t value_end = end_or_size(html.find_first_of(" \t\n\r\f>", pos), html);
  attribute.value = html.substr(pos, value_end - pos);
  return value_end;
}

// Reads a start tag whose name begins at `at`; returns the position after its '>'.
std::size_t read_tag(std::string_view html, std::size_t at, HtmlTag& tag) {
  const std::size_t name_end = end_or_size(html.find_first_of(" \t\n\r\f/>", at), html);
  tag.name = lower(html.substr(at, name_end - at));
  for (at = skip_spaces(html, name_end); at < html.size() && html[at] != '>';
       at = skip_spaces(html, at)) {
    HtmlAttribute attribute;
    const std::size_t next = read_attribute(html, at, attribute);
    at = std::max(next, at + 1); // a stray '/' or '=' must not stall the scan
    // A stray character produces an empty name and is dropped instead of stored.
    if (!attribute.name.empty()) {
      tag.attributes.push_back(std::move(attribute));
    }
  }
  // This is the position past the '>', or the end of the text when the tag runs off the end.
  return std::min(at + 1, html.size());
}

} // namespace

const std::string* HtmlTag::attribute(std::string_view wanted) const {
  const auto found = std::find_if(attributes.begin(), attributes.end(),
                                  [wanted](const HtmlAttribute& a) { return a.name == wanted; });
  return found == attributes.end() ? nullptr : &found->value;
}

std::vector<HtmlTag> html_start_tags(std::string_view html) {
  std::vector<HtmlTag> tags;
  std::size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    if (html.substr(at).starts_with("<!--")) {
      // The scan resumes at the "-->" itself. A comment that is never closed ends the scan.
      at = end_or_size(html.find("-->", at + 4), html);
    } else if (at + 1 < html.size() && is_ascii_letter(html[at + 1])) {
      HtmlTag tag;
      at = read_tag(html, at + 1, tag);
      if (tag.name == "script" || tag.name == "style") {
        // This jumps over the element's text, so in `<script>if (a<b)</script>` the `<b` is not
        // read as a tag. The close tag is then stepped over like any end tag.
        at = end_or_size(find_ignoring_case(html, "</" + tag.name, at), html);
      }
      tags.push_back(std::move(tag));
    } else {
      ++at;
    }
  }
  return tags;
}

} // namespace shell::embed
