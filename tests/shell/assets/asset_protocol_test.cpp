/*
 * Checks how resolve_asset_request maps a URL onto a fixture asset table and what response it
 * gives. On the app origin, the path is decoded and normalised; a name without an extension finds
 * its ".html" file or its folder's index.html, and unknown paths fall back to the start page. A
 * URL on any other origin always gets the start page. When the table has no start page, a path
 * that is not found becomes a 500 text/plain error naming that path, while files the table does
 * hold are still served.
 */
#include "fixture_assets.h"
#include "shell/assets/asset_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace shell {
namespace {

using fixtures::fixture_bytes;

constexpr std::string_view kOrigin = "movra://localhost";

struct ServedCase {
  std::string_view url;
  std::string_view served_key; // the fixture file whose bytes must come back
  std::string_view content_type;
};

// The cases cover query and fragment being ignored, "%2D" decoding to "-", and doubled slashes and
// "." segments collapsing. A folder path such as "/assets/" with no index falls back to the start
// page.
constexpr ServedCase kServed[] = {
    {"movra://localhost", "/index.html", "text/html"},
    {"movra://localhost/", "/index.html", "text/html"},
    {"movra://localhost/index.html?x=1#y", "/index.html", "text/html"},
    {"movra://localhost?x=1", "/index.html", "text/html"},
    {"movra://localhost/#/downloads", "/index.html", "text/html"},
    {"movra://localhost/index", "/index.html", "text/html"},
    // about.html has no doctype, so its type must come from the key that matched.
    {"movra://localhost/about", "/about.html", "text/html"},
    {"movra://localhost/help", "/help/index.html", "text/html"},
    {"movra://localhost/help/", "/help/index.html", "text/html"},
    // Unknown routes belong to the client-side router.
    {"movra://localhost/view/archive", "/index.html", "text/html"},
    {"movra://localhost/assets/nope.js", "/index.html", "text/html"},
    {"movra://localhost/assets/", "/index.html", "text/html"},
    {"movra://localhost/assets/index-AbCd1234.js", "/assets/index-AbCd1234.js", "text/javascript"},
    {"movra://localhost/assets/index%2DAbCd1234.js", "/assets/index-AbCd1234.js",
     "text/javascript"},
    {"movra://localhost/assets/index-AbCd1234.js?v=2", "/assets/index-AbCd1234.js",
     "text/javascript"},
    {"movra://localhost//assets/./index-AbCd1234.js", "/assets/index-AbCd1234.js",
     "text/javascript"},
    {"movra://localhost/assets/index-XyZ98765.css", "/assets/index-XyZ98765.css", "text/css"},
    {"movra://localhost/assets/inter-latin.woff", "/assets/inter-latin.woff",
     "application/font-woff"},
    {"movra://localhost/assets/logo.svg", "/assets/logo.svg", "image/svg+xml"},
    // Other origins never reach a file of ours other than the start page.
    {"https://example.com/assets/index-AbCd1234.js", "/index.html", "text/html"},
    {"movra://localhostile/assets/index-AbCd1234.js", "/index.html", "text/html"},
    {"movra://localhostabout", "/index.html", "text/html"},
};

TEST(AssetProtocol, ResolvesRequestsAgainstTheTable) {
  for (const ServedCase& c : kServed) {
    SCOPED_TRACE(c.url);
    const AssetResponse response = resolve_asset_request(fixtures::site_assets(), c.url, kOrigin);
    // Each case must answer 200 with the stated type and exactly the fixture file's bytes.
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, c.content_type);
    EXPECT_EQ(response.body, fixture_bytes("site", c.served_key));
  }
}

std::string body_text(const AssetResponse& response) {
  return {response.body.begin(), response.body.end()};
}

TEST(AssetProtocol, WithoutAStartPageUnknownPathsAreAnError) {
  struct Case {
    std::string_view url;
    std::string_view message;
  };
  // The message names the path without its leading or trailing slash, so "/view/archive/" is
  // reported as "view/archive". An empty path and a foreign origin both report the missing
  // index.html.
  for (const Case& c : {Case{"movra://localhost", "asset not found: index.html"},
                        Case{"movra://localhost/missing", "asset not found: missing"},
                        Case{"movra://localhost/view/archive/", "asset not found: view/archive"},
                        Case{"https://example.com/data.json", "asset not found: index.html"}}) {
    SCOPED_TRACE(c.url);
    const AssetResponse response =
        resolve_asset_request(fixtures::no_index_assets(), c.url, kOrigin);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.content_type, "text/plain");
    EXPECT_EQ(body_text(response), c.message);
  }
}

// The start-page fallback is the only thing lost without index.html; a known file such as
// data.json is still served with its JSON type.
TEST(AssetProtocol, WithoutAStartPageKnownFilesAreStillServed) {
  const AssetResponse response =
      resolve_asset_request(fixtures::no_index_assets(), "movra://localhost/data.json", kOrigin);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, "application/json");
  EXPECT_EQ(response.body, fixture_bytes("no_index", "/data.json"));
}

} // namespace
} // namespace shell
