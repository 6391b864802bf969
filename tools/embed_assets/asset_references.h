#pragma once

#include "dist_files.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::embed {

// The table key that `reference`, written in the file under `referrer_key`, asks the asset protocol
// for: relative references resolve against the referrer's folder, and the escapes are decoded as
// the protocol decodes a request path. Empty for other origins, other schemes (data: pictures
// included) and fragment-only references.
std::optional<std::string> local_asset_key(std::string_view reference,
                                           std::string_view referrer_key);

// What a page loads from its own origin: `src` of any element and `href` of link elements. Links
// to other pages are not assets, and the protocol answers a missing page with the start page.
std::vector<std::string> page_asset_keys(std::string_view html, std::string_view page_key);

// The url(...) references of a style sheet, outside comments and strings.
std::vector<std::string> style_asset_keys(std::string_view css, std::string_view sheet_key);

struct DanglingReference {
  std::string referrer; // the key of the start page or style sheet
  std::string key;      // the key it refers to, absent from the files

  bool operator==(const DanglingReference&) const = default;
};

// References of the start page and of every style sheet that name no file of `files` (sorted by
// key): in the program they would quietly get the start page instead of a font or a picture.
std::vector<DanglingReference> dangling_references(const std::vector<DistFile>& files);

// Throws, naming every dangling reference, when there is one.
void check_references(const std::vector<DistFile>& files);

} // namespace shell::embed
