#include "shell/plugins/path/base_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using shell::path::BaseDirectory;
using shell::path::locate;

constexpr const char* kIdentifier = "de.movra.downloader";

bool absolute_with_forward_slashes(const std::string& path) {
  return path.size() > 3 && path[1] == ':' && path[2] == '/' &&
         path.find('\\') == std::string::npos;
}

// The download folder must not depend on a HOME that Windows users rarely have.
TEST(WindowsKnownFolders, AreTheShellsWhateverHomeSays) {
  for (const char* home : {"", "/home/nobody"}) {
    _putenv_s("HOME", home);
    const auto download = locate(BaseDirectory::download, kIdentifier);
    EXPECT_TRUE(absolute_with_forward_slashes(download.path)) << download.path << download.error;
    EXPECT_TRUE(download.path.ends_with("/Downloads")) << download.path;
  }
}

TEST(WindowsKnownFolders, AppFoldersLieInTheProfilesDataFolders) {
  const struct {
    BaseDirectory directory;
    BaseDirectory base;
    std::string below;
  } cases[] = {
      {BaseDirectory::app_data, BaseDirectory::data, ""},
      {BaseDirectory::app_config, BaseDirectory::config, ""},
      {BaseDirectory::app_local_data, BaseDirectory::local_data, ""},
      {BaseDirectory::app_cache, BaseDirectory::cache, ""},
      {BaseDirectory::app_log, BaseDirectory::local_data, "/logs"},
  };
  for (const auto& c : cases) {
    const auto base = locate(c.base, kIdentifier);
    ASSERT_TRUE(absolute_with_forward_slashes(base.path)) << base.path << base.error;
    EXPECT_EQ(locate(c.directory, kIdentifier).path, base.path + "/" + kIdentifier + c.below);
  }
  EXPECT_NE(locate(BaseDirectory::data, kIdentifier).path,
            locate(BaseDirectory::local_data, kIdentifier).path);
}

TEST(WindowsKnownFolders, RuntimeFolderIsRefusedWithAReason) {
  const auto runtime = locate(BaseDirectory::runtime, kIdentifier);
  EXPECT_TRUE(runtime.path.empty());
  EXPECT_FALSE(runtime.error.empty());
}

} // namespace
