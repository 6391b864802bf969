#pragma once

#include "shell/assets/embedded_assets.h"

#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct AssetResponse {
  int status;
  std::string content_type;
  std::vector<unsigned char> body;
};

// Answers a request of the app's custom scheme from the embedded table. Paths the table does not
// know get the start page, because the web app routes on the client side.
AssetResponse resolve_asset_request(const EmbeddedAssets& assets, std::string_view url,
                                    std::string_view app_origin);

} // namespace shell
