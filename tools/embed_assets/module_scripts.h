#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell::embed {

// Table keys of the same-origin module scripts that a root-level page loads through
// <script type="module" src=...>, in document order and without repeats. Scripts inside comments,
// inline scripts and scripts from other origins are not ours to hash.
std::vector<std::string> module_script_keys(std::string_view html);

} // namespace shell::embed
