/*
 * Tests the build-time reference check over a dist folder: references are resolved against their
 * referrer the way the asset protocol would serve them. Keys are taken from CSS url() calls and
 * from HTML source and link attributes, and every key that names no file is reported together with
 * the file that referenced it. check_references throws when any such dangling reference exists.
 */
#include "asset_references.h"
#include "dist_files.h"
#include "fixture_assets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace shell::embed {

// Lets gtest print a DanglingReference as "key from referrer" when a comparison fails.
void PrintTo(const DanglingReference& reference, std::ostream* out) {
  *out << reference.key << " from " << reference.referrer;
}

namespace {

TEST(AssetReferences, ResolveAsTheProtocolWouldServeThem) {
  struct Case {
    std::string_view reference;
    std::optional<std::string> key;
  };
  // Keys are resolved against "/assets/index-XyZ98765.css", so " a.woff " is trimmed to
  // "/assets/a.woff" and "../login.jpg?v=2#top" climbs to "/login.jpg". Data URLs, absolute and
  // protocol-relative URLs, fragment-only references and empty input all yield no key.
  const Case cases[] = {
      {"/assets/a.woff", "/assets/a.woff"},
      {" a.woff ", "/assets/a.woff"},
      {"../login.jpg?v=2#top", "/login.jpg"},
      {"./fonts/../b%2Dc.woff", "/assets/b-c.woff"},
      {"data:image/svg+xml,%3Csvg/%3E", std::nullopt},
      {"https://cdn.example/a.woff", std::nullopt},
      {"//cdn.example/a.woff", std::nullopt},
      {"#clip", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(local_asset_key(c.reference, "/assets/index-XyZ98765.css"), c.key) << c.reference;
  }
}

TEST(AssetReferences, StyleSheetUrlsOutsideCommentsAndStrings) {
  const std::string_view css =
      R"css(@font-face{src:url(/assets/a.woff) format("woff")}/* url(/assets/old.woff) */)css"
      R"css(b{content:"url(/assets/in-a-string.png)";background:URL( 'pic.jpg' )})css"
      R"css(i{background:url("data:image/svg+xml,%3Csvg/%3E"),url(/assets/a.woff)}my-url(/x.png))css";
  // Only two keys come back: a commented-out url, a url inside a string, and a data URL are
  // skipped, and "my-url(" is not a url call. The uppercase URL( with padding and quotes is
  // accepted, and the second "/assets/a.woff" is not repeated.
  EXPECT_THAT(style_asset_keys(css, "/assets/index.css"),
              testing::ElementsAre("/assets/a.woff", "/assets/pic.jpg"));
}

TEST(AssetReferences, StartPageSourcesAndLinksButNotPageLinks) {
  const std::string_view html =
      R"(<link rel="icon" href="/favicon.svg"><SCRIPT type=module src=./assets/a.js></SCRIPT>)"
      R"(<script>document.write('<img src="/assets/written.png">')</script>)"
      R"(<!-- <img src="/assets/commented.png"> --><a href="/settings">x</a><img src='cover.jpg'>)";
  // Unquoted attributes and uppercase tags are read. Markup written by script text and inside HTML
  // comments is skipped, and the <a href> to a page is not treated as an asset.
  EXPECT_THAT(page_asset_keys(html, "/index.html"),
              testing::ElementsAre("/favicon.svg", "/assets/a.js", "/cover.jpg"));
}

TEST(AssetReferences, CompleteBuildPasses) {
  EXPECT_NO_THROW(check_references(read_dist_files(fixtures::fixture_dir("site"))));
}

TEST(AssetReferences, MissingFilesFailTheCheckByName) {
  const std::vector<DistFile> files = read_dist_files(fixtures::fixture_dir("dangling"));
  const std::vector<DanglingReference> expected = {
      {"/assets/index-Dngl0002.css", "/assets/brand-bold.woff"},
      {"/assets/index-Dngl0002.css", "/assets/login-picture.jpg"},
      {"/index.html", "/favicon.svg"},
  };
  // Each dangling key is listed with its referrer, and the favicon missing from the start page is
  // reported the same way as the missing stylesheet files.
  EXPECT_EQ(dangling_references(files), expected);
  try {
    check_references(files);
    FAIL() << "the check passed";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(
        error.what(),
        testing::HasSubstr("/assets/brand-bold.woff (referenced by /assets/index-Dngl0002.css)"));
    EXPECT_THAT(error.what(), testing::HasSubstr("/favicon.svg (referenced by /index.html)"));
  }
}

} // namespace
} // namespace shell::embed
