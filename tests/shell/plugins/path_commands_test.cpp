#include "shell/plugins/path/path_commands.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using shell::Json;
using testing_support::TestApp;

struct PathCase {
  const char* command;
  Json args;
  bool ok;
  Json value; // for a refusal: a text the error must contain
};

class PathCommandsTest : public ::testing::Test {
protected:
  TestApp app{shell::Builder()};
  shell::PathCommands path;

  void expect(const PathCase& c) {
    const auto answer = app.run_plugin(path, c.command, c.args);
    ASSERT_TRUE(answer.has_value()) << c.command;
    EXPECT_EQ(answer->ok, c.ok) << c.command << " " << c.args << " -> " << answer->value;
    if (c.ok)
      EXPECT_EQ(answer->value, c.value) << c.command << " " << c.args;
    else
      EXPECT_NE(answer->value.get<std::string>().find(c.value.get<std::string>()),
                std::string::npos)
          << answer->value;
  }
};

TEST_F(PathCommandsTest, TextOperationsFollowThePlatformRules) {
  const PathCase cases[] = {
      {"join",
       {{"paths", {"/home/anna/Downloads", "Tatort.mp4"}}},
       true,
       "/home/anna/Downloads/Tatort.mp4"},
      {"join",
       {{"paths", {"/home/anna/Downloads/", "/Tatort.mp4"}}},
       true,
       "/home/anna/Downloads/Tatort.mp4"},
      {"join", {{"paths", {"a", "", "./b", "../c"}}}, true, "a/c"},
      {"join", {{"paths", {"..", "a"}}}, true, "../a"},
      {"join", {{"paths", Json::array()}}, true, "."},
      {"join", {{"paths", {"a", 3}}}, false, "paths"},
      {"join", Json::object(), false, "paths"},
      {"normalize", {{"path", "/a//b/./c/../d/"}}, true, "/a/b/d"},
      {"normalize", {{"path", "/../x"}}, true, "/x"},
      {"normalize", {{"path", ""}}, true, "."},
      {"dirname", {{"path", "/a/b/file.mp4"}}, true, "/a/b"},
      {"dirname", {{"path", "/a/b/"}}, true, "/a"},
      {"dirname", {{"path", "/a"}}, true, "/"},
      {"dirname", {{"path", "file.mp4"}}, true, "."},
      {"dirname", {{"path", "/"}}, false, "dirname"},
      {"basename", {{"path", "/a/b/Tatort.mp4"}}, true, "Tatort.mp4"},
      {"basename", {{"path", "/a/b/Tatort.mp4"}, {"ext", ".mp4"}}, true, "Tatort"},
      {"basename", {{"path", "/a/.mp4"}, {"ext", ".mp4"}}, true, ".mp4"},
      {"basename", {{"path", "/a/b/"}}, true, "b"},
      {"basename", {{"path", "/"}}, false, "basename"},
      {"basename", {{"path", "a/.."}}, false, "basename"},
      {"extname", {{"path", "/a/film.tar.gz"}}, true, "gz"},
      {"extname", {{"path", "/a/.bashrc"}}, false, "extname"},
      {"extname", {{"path", "/a.d/film"}}, false, "extname"},
      {"is_absolute", {{"path", "/a"}}, true, true},
      {"is_absolute", {{"path", "a/b"}}, true, false},
      {"is_absolute", {{"path", 7}}, false, "path"},
  };
  for (const auto& c : cases)
    expect(c);
}

TEST_F(PathCommandsTest, ResolveStartsAfreshAtAnAbsolutePart) {
  const std::string here = std::filesystem::current_path().generic_string();
  expect({"resolve", {{"paths", {"/a/b", "../c"}}}, true, "/a/c"});
  expect({"resolve", {{"paths", {"/a", "/b", "c"}}}, true, "/b/c"});
  expect({"resolve", {{"paths", {"x"}}}, true, here + "/x"});
}

TEST_F(PathCommandsTest, UnknownCommandIsNotHandled) {
  EXPECT_FALSE(app.run_plugin(path, "exists", {{"path", "/"}}).has_value());
}

// A private home with a user-dirs.dirs, restoring the environment afterwards.
class DownloadFolderTest : public PathCommandsTest {
protected:
  void SetUp() override {
    home_ =
        std::filesystem::temp_directory_path() /
        ("movra-path-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(home_ / "config");
    save("HOME");
    save("XDG_CONFIG_HOME");
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
  }

  void TearDown() override {
    for (const auto& [name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    std::filesystem::remove_all(home_);
  }

  void write_user_dirs(const std::string& text) {
    std::ofstream(home_ / "config" / "user-dirs.dirs") << text;
  }

  std::string home() const { return home_.generic_string(); }

private:
  void save(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }

  std::filesystem::path home_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DownloadFolderTest, ComesFromTheUserDirsFile) {
  write_user_dirs("# written by xdg-user-dirs-update\n"
                  "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                  "XDG_DOWNLOAD_DIR=\"$HOME/Downloads mit \\\"Anf\\\"\"\n");
  expect({"resolve_directory", {{"directory", 7}}, true, home() + "/Downloads mit \"Anf\""});
  write_user_dirs("XDG_DOWNLOAD_DIR=\"/data/Herunterladen/\"\n");
  expect({"resolve_directory", {{"directory", 7}}, true, "/data/Herunterladen"});
  expect({"resolve_directory",
          {{"directory", 7}, {"path", "Tatort.mp4"}},
          true,
          "/data/Herunterladen/Tatort.mp4"});
}

TEST_F(DownloadFolderTest, FallsBackToDownloadsInHome) {
  expect({"resolve_directory", {{"directory", 7}}, true, home() + "/Downloads"});
  // Relative values are not one of the file's two forms and count as missing.
  write_user_dirs("XDG_DOWNLOAD_DIR=\"Downloads\"\n");
  expect({"resolve_directory", {{"directory", 7}}, true, home() + "/Downloads"});
}

TEST_F(DownloadFolderTest, OtherFoldersAndUnknownNumbers) {
  expect({"resolve_directory", {{"directory", 21}}, true, home()});
  expect({"resolve_directory", {{"directory", 3}}, true, home() + "/config"});
  expect({"resolve_directory", {{"directory", 13}}, true, home() + "/config/de.movra.downloader"});
  expect({"resolve_directory", {{"directory", 6}}, false, "XDG_DOCUMENTS_DIR"});
  for (const Json& bad : {Json(0), Json(11), Json(99), Json(-7), Json("7"), Json(7.5)})
    expect({"resolve_directory", {{"directory", bad}}, false, "directory"});
}

} // namespace
