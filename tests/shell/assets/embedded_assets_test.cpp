#include "fixture_assets.h"
#include "hand_built_table.h"
#include "shell/assets/asset_protocol.h"
#include "shell/assets/embedded_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace shell {
namespace {

using fixtures::fixture_bytes;

struct FixtureTable {
  std::string_view name;
  const EmbeddedAssets& (*table)();
};

std::vector<std::string> keys_on_disk(std::string_view name) {
  const std::filesystem::path root = fixtures::fixture_dir(name);
  std::vector<std::string> keys;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      keys.push_back("/");
      keys.back() += entry.path().lexically_relative(root).generic_string();
    }
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::vector<std::string> keys_in(const EmbeddedAssets& assets) {
  std::vector<std::string> keys;
  for (const EmbeddedAsset& entry : assets.entries()) {
    keys.emplace_back(entry.key);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(EmbeddedAssets, EveryFixtureFileRoundTripsUnderItsKey) {
  for (const FixtureTable& fixture : {FixtureTable{"site", fixtures::site_assets},
                                      FixtureTable{"no_index", fixtures::no_index_assets}}) {
    SCOPED_TRACE(fixture.name);
    const EmbeddedAssets& assets = fixture.table();
    const std::vector<std::string> keys = keys_on_disk(fixture.name);
    ASSERT_EQ(keys_in(assets), keys);
    for (const std::string& key : keys) {
      SCOPED_TRACE(key);
      const std::optional<std::vector<unsigned char>> plain = assets.get(key);
      ASSERT_TRUE(plain.has_value());
      EXPECT_EQ(*plain, fixture_bytes(fixture.name, key));
    }
  }
}

// Each of these probes a slot that may hold another key, so only the key comparison rejects it.
TEST(EmbeddedAssets, KeysNotInTheTableAreAbsent) {
  for (const std::string_view key :
       {"", "/", "index.html", "/INDEX.HTML", "/index.htm", "/index.html/", "/assets",
        "/assets/index-AbCd1234.js.map", "/help/"}) {
    EXPECT_FALSE(fixtures::site_assets().get(key).has_value()) << '"' << key << '"';
  }
}

TEST(EmbeddedAssets, FileStoredLargerThanItsPlainBytesDecodesExactly) {
  const EmbeddedAssets& assets = fixtures::site_assets();
  const auto entry =
      std::find_if(assets.entries().begin(), assets.entries().end(),
                   [](const EmbeddedAsset& e) { return e.key == "/assets/cover.jpg"; });
  ASSERT_NE(entry, assets.entries().end());
  const std::vector<unsigned char> plain = fixture_bytes("site", "/assets/cover.jpg");
  ASSERT_GT(entry->stored.size(), plain.size());

  const AssetResponse response =
      resolve_asset_request(assets, "movra://localhost/assets/cover.jpg", "movra://localhost");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, "image/jpeg");
  EXPECT_EQ(response.body, plain);
}

std::vector<unsigned char> stored_bytes(const EmbeddedAssets& assets, std::string_view key) {
  for (const EmbeddedAsset& entry : assets.entries()) {
    if (entry.key == key) {
      return {entry.stored.begin(), entry.stored.end()};
    }
  }
  return {};
}

TEST(EmbeddedAssets, UndecodableStreamBehavesLikeAnAbsentKey) {
  const std::vector<unsigned char> start_page =
      stored_bytes(fixtures::site_assets(), "/index.html");
  const std::vector<unsigned char> about = stored_bytes(fixtures::site_assets(), "/about.html");
  std::vector<unsigned char> with_trailing_byte = about;
  with_trailing_byte.push_back(0);
  const std::vector<unsigned char> truncated(about.begin(), about.end() - 1);
  const std::vector<unsigned char> bad_header{0xFF, 0xFF, 0xFF, 0xFF};

  for (const auto& [label, corrupt] :
       {std::pair{"trailing byte", with_trailing_byte}, std::pair{"truncated", truncated},
        std::pair{"empty", std::vector<unsigned char>{}}, std::pair{"bad header", bad_header}}) {
    SCOPED_TRACE(label);
    const fixtures::HandBuiltTable table({{"/index.html", start_page}, {"/about.html", corrupt}});
    EXPECT_FALSE(table.assets().get("/about.html").has_value());

    const AssetResponse response =
        resolve_asset_request(table.assets(), "movra://localhost/about", "movra://localhost");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, fixture_bytes("site", "/index.html"));
  }
}

TEST(EmbeddedAssets, UndecodableStartPageAnswersNotFound) {
  const fixtures::HandBuiltTable table({{"/index.html", {0xFF, 0xFF, 0xFF, 0xFF}}});
  const AssetResponse response =
      resolve_asset_request(table.assets(), "movra://localhost/", "movra://localhost");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(std::string(response.body.begin(), response.body.end()), "asset not found: index.html");
}

TEST(EmbeddedAssets, StartPageModuleScriptHashAppliesToEveryPage) {
  // base64(SHA-256) of tests/fixtures/assets/site/assets/index-AbCd1234.js, computed outside the
  // project; update it whenever that file changes.
  const std::vector<std::string> expected{"'sha256-jDiBPGY2gEznAR67veP0snIqLckl+G83w1ysnqTmjOE='"};
  EXPECT_EQ(fixtures::site_assets().csp_hashes("/index.html"), expected);
  EXPECT_EQ(fixtures::site_assets().csp_hashes("/about.html"), expected);
  EXPECT_TRUE(fixtures::no_index_assets().csp_hashes("/index.html").empty());
}

TEST(EmbeddedAssets, PageHashesFollowTheSharedOnes) {
  static constexpr std::string_view kShared[] = {"'sha256-shared'"};
  static constexpr std::string_view kAboutOnly[] = {"'sha256-about1'", "'sha256-about2'"};
  static constexpr EmbeddedPageHashes kPages[] = {{"/about.html", kAboutOnly}};
  static constexpr EmbeddedAssets kTable{{}, {}, 0, kShared, kPages};

  EXPECT_EQ(kTable.csp_hashes("/about.html"),
            (std::vector<std::string>{"'sha256-shared'", "'sha256-about1'", "'sha256-about2'"}));
  EXPECT_EQ(kTable.csp_hashes("/index.html"), std::vector<std::string>{"'sha256-shared'"});
  EXPECT_FALSE(kTable.get("/about.html").has_value());
}

} // namespace
} // namespace shell
