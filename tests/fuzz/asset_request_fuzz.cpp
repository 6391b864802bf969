// Requests of the app's own scheme against the tables the asset tests embed.

#include "fixture_assets.h"
#include "shell/assets/asset_protocol.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kOrigin = "movra://localhost";

void check(const shell::EmbeddedAssets& assets, std::string_view url, bool has_start_page) {
  const shell::AssetResponse response = shell::resolve_asset_request(assets, url, kOrigin);
  if (response.content_type.empty())
    std::abort();
  if (response.status == 500) {
    // Only a table without a start page has nothing to fall back on.
    constexpr std::string_view kPrefix = "asset not found: ";
    const std::string_view body(reinterpret_cast<const char*>(response.body.data()),
                                response.body.size());
    if (has_start_page || !body.starts_with(kPrefix))
      std::abort();
    return;
  }
  if (response.status != 200)
    std::abort();
  // Another origin only ever gets the start page.
  if (!url.starts_with(kOrigin) && response.body != assets.get("/index.html"))
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check(shell::fixtures::site_assets(), input, true);
  check(shell::fixtures::no_index_assets(), input, false);
  // Most interesting paths live on our own origin; give the fuzzer that prefix for free.
  const std::string on_origin = std::string(kOrigin) + "/" + std::string(input);
  check(shell::fixtures::site_assets(), on_origin, true);
  check(shell::fixtures::no_index_assets(), on_origin, false);
  return 0;
}
