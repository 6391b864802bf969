#include "legacy_data.h"
#include "windows_test_support.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace fs = std::filesystem;
using windows_testing::ScopedEnvironment;
using windows_testing::TempFolder;

// The previous version's local storage (the committed WebKit fixture) where the Windows build
// finds it: under the roaming profile named by %APPDATA%, here one whose name leaves ASCII.
TEST(WindowsLegacyReader, ReadsTheLocalStorageUnderAppData) {
  const TempFolder root;
  const fs::path appdata = root.path() / L"J\u00fcrgen \u5f20" / "AppData" / "Roaming";
  const fs::path database = appdata / "Movra-Downloader" / "Local Storage" / "file__0.localstorage";
  fs::create_directories(database.parent_path());
  fs::copy_file(fs::path(MOVRA_LEGACY_FIXTURES) / "webkit_localstorage.sqlite", database);
  const ScopedEnvironment set_appdata{L"APPDATA", appdata.wstring()};

  const nlohmann::ordered_json data = read_legacy_data();

  ASSERT_TRUE(data.is_object()) << data.dump();
  EXPECT_EQ(data["token"], "tok-äß-123");
  EXPECT_EQ(data["user"], R"({"name":"Jürgen 张","city":"Straße 🎬"})");
  EXPECT_EQ(data["preferences"], R"({"theme":"dark","folder":"/home/jü/Videos"})");
  EXPECT_EQ(data["downloadHistory"], R"([{"title":"Straße 🎬","id":7}])");
}

TEST(WindowsLegacyReader, NothingUnderAppDataReadsAsNull) {
  const TempFolder root;
  const ScopedEnvironment set_appdata{L"APPDATA", root.path().wstring()};
  EXPECT_TRUE(read_legacy_data().is_null());
}

} // namespace
} // namespace movra
