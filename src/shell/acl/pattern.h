#pragma once

#include <string_view>

namespace shell::acl {

// The one wildcard language of scopes and window labels:
// - `**` matches any run of characters;
// - `*` matches any run of characters except "/";
// - in a URL pattern ("scheme://authority/rest"), the scheme and authority are matched on their
//   own, so a wildcard there never reaches into the path; in the rest after the authority `*`
//   matches "/" too, so "https://host/*" covers every path on that host, and a URL pattern
//   without any rest ("https://*") covers every path;
// - every other character matches itself.
bool matches(std::string_view pattern, std::string_view value);

} // namespace shell::acl
