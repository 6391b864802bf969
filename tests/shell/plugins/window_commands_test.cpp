#include "shell/plugins/window/window_commands.h"
#include "test_app.h"

#include <gtest/gtest.h>

namespace {

using shell::Json;
using testing_support::TestApp;

class WindowCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    shell::WindowState main;
    main.title = "Movra Downloader";
    main.inner_size = {2000, 1400};
    main.outer_size = {2000, 1460};
    main.inner_position = {10, 90};
    main.outer_position = {10, 30};
    main.scale_factor = 2;
    main.maximized = true;
    main.theme = shell::Theme::dark;
    app.desktop().windows["main"] = main;
    shell::WindowState other;
    other.title = "Second";
    app.desktop().windows["other"] = other;
  }

  TestApp app{shell::Builder()};
  shell::WindowCommands window;
};

TEST_F(WindowCommandsTest, QueriesAnswerAboutTheCallersWindow) {
  const std::pair<const char*, Json> cases[] = {
      {"title", "Movra Downloader"},
      {"inner_size", {{"width", 2000}, {"height", 1400}}},
      {"outer_size", {{"width", 2000}, {"height", 1460}}},
      {"inner_position", {{"x", 10}, {"y", 90}}},
      {"outer_position", {{"x", 10}, {"y", 30}}},
      {"scale_factor", 2.0},
      {"is_maximized", true},
      {"is_minimized", false},
      {"theme", "dark"},
  };
  for (const auto& [command, expected] : cases) {
    const auto answer = app.run_plugin(window, command);
    ASSERT_TRUE(answer.has_value()) << command;
    EXPECT_TRUE(answer->ok) << command;
    EXPECT_EQ(answer->value, expected) << command;
  }
}

TEST_F(WindowCommandsTest, ANamedWindowOrNone) {
  EXPECT_EQ(app.run_plugin(window, "title", {{"label", "other"}})->value, "Second");
  const auto missing = app.run_plugin(window, "title", {{"label", "gone"}});
  EXPECT_FALSE(missing->ok);
  EXPECT_EQ(missing->value, "window not found: gone");
  EXPECT_EQ(app.run_plugin(window, "get_all_windows")->value, Json({"main", "other"}));
}

TEST_F(WindowCommandsTest, CommandsThatChangeAWindowAreNotOffered) {
  for (const char* command : {"set_title", "close", "set_size", "maximize", "internal_on_drop"})
    EXPECT_FALSE(app.run_plugin(window, command).has_value()) << command;
}

} // namespace
