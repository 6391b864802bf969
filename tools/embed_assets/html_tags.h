#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell::embed {

struct HtmlAttribute {
  std::string name; // lower case
  std::string value;
};

struct HtmlTag {
  std::string name; // lower case
  std::vector<HtmlAttribute> attributes;

  // The first attribute of that name, as a browser reads a repeated one; null when absent.
  const std::string* attribute(std::string_view name) const;
};

// The start tags of a page in document order. Comments and the text of script and style elements
// are skipped, so markup quoted there is not taken for the page's own. A tag cut off by the end of
// the page still counts with the attributes read so far.
std::vector<HtmlTag> html_start_tags(std::string_view html);

} // namespace shell::embed
