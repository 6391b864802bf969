#include "lib/command_dispatcher.h"

#include "download/download_state.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using shell::Json;
using testing_support::TestApp;

shell::Builder dispatcher_builder() {
  shell::Builder builder;
  builder.manage(std::make_shared<movra::download::DownloadState>())
      .invoke_handler(movra::command_dispatcher);
  return builder;
}

struct Case {
  const char* command;
  const char* args;
  bool ok;
  Json value;
};

void expect_answers(TestApp& app, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    const auto answer = app.call(c.command, Json::parse(c.args));
    ASSERT_TRUE(answer) << "no answer";
    EXPECT_EQ(answer->ok, c.ok);
    EXPECT_EQ(answer->value, c.value);
  }
}

TEST(CommandDispatcher, MatchesNamesExactly) {
  TestApp app(dispatcher_builder());
  expect_answers(app, {
                          {"os_arch", "{}", true, "x86_64"},
                          {"os_arch", R"({"id":"x","anything":[1]})", true, "x86_64"},
                          {"OS_ARCH", "{}", false, "command OS_ARCH not found"},
                          {"os_arch ", "{}", false, "command os_arch  not found"},
                          {"osarch", "{}", false, "command osarch not found"},
                          {"start_downloads", "{}", false, "command start_downloads not found"},
                          {"", "{}", false, "command  not found"},
                      });
}

TEST(CommandDispatcher, RejectsTheFirstMissingOrIllTypedArgument) {
  TestApp app(dispatcher_builder());
  const auto id_error = [](const char* detail) {
    return Json(std::string("invalid args `id` for command `pause_download`: ") + detail);
  };
  expect_answers(
      app,
      {
          {"pause_download", "{}", false,
           id_error("command pause_download missing required key id")},
          {"pause_download", R"({"id":"12"})", false,
           id_error(R"(invalid type: string "12", expected u64)")},
          {"pause_download", R"({"id":1.5})", false,
           id_error("invalid type: floating point `1.5`, expected u64")},
          {"pause_download", R"({"id":1e3})", false,
           id_error("invalid type: floating point `1000.0`, expected u64")},
          {"pause_download", R"({"id":-1})", false,
           id_error("invalid value: integer `-1`, expected u64")},
          {"pause_download", R"({"id":18446744073709551616})", false,
           id_error("invalid type: floating point `1.8446744073709552e+19`, expected u64")},
          {"pause_download", R"({"id":null})", false, id_error("invalid type: null, expected u64")},
          {"start_download", R"({"id":1,"url":5,"path":"/tmp/x"})", false,
           "invalid args `url` for command `start_download`: invalid type: integer `5`, "
           "expected a string"},
          {"start_download", R"({"url":"http://x/","path":"/tmp/x"})", false,
           "invalid args `id` for command `start_download`: command start_download missing "
           "required key id"},
          {"cancel_download", R"({"id":1})", false,
           "invalid args `path` for command `cancel_download`: command cancel_download missing "
           "required key path"},
          {"partial_size", R"({"path":false})", false,
           "invalid args `path` for command `partial_size`: invalid type: boolean `false`, "
           "expected a string"},
          {"start_download", R"({"id":1,"url":"http://x/","path":"/tmp/x.mp4\u0000.txt"})", false,
           "invalid args `path` for command `start_download`: invalid value: a path with a NUL "
           "character"},
          {"cancel_download", R"({"id":1,"path":"\u0000"})", false,
           "invalid args `path` for command `cancel_download`: invalid value: a path with a NUL "
           "character"},
          {"partial_size", R"({"path":"/tmp/x.mp4\u0000"})", false,
           "invalid args `path` for command `partial_size`: invalid value: a path with a NUL "
           "character"},
          {"open_linux_playback", "{}", false,
           "invalid args `url` for command `open_linux_playback`: command open_linux_playback "
           "missing required key url"},
          {"open_windows_playback", R"({"url":["a"]})", false,
           "invalid args `url` for command `open_windows_playback`: invalid type: sequence, "
           "expected a string"},
      });
}

// The answers of a Linux build, which refuses the Windows player and finds the legacy file by
// the XDG rules.
#ifndef _WIN32
TEST(CommandDispatcher, RunsTheCommandBodiesOnValidArguments) {
  TestApp app(dispatcher_builder());
  const std::string empty_home = testing::TempDir() + "dispatcher-empty-home";
  unsetenv("APPDATA");
  setenv("XDG_CONFIG_HOME", empty_home.c_str(), 1);
  expect_answers(app,
                 {
                     {"read_legacy_data", R"({"id":"ignored"})", true, nullptr},
                     {"partial_size", R"({"path":"/nonexistent/movra"})", true, 0},
                     {"pause_download", R"({"id":18446744073709551615})", true, nullptr},
                     {"cancel_download", R"({"id":7,"path":"/nonexistent/movra"})", true, nullptr},
                     {"open_windows_playback", R"({"url":"https://x/a.mp4"})", false,
                      "only available on Windows"},
                     {"open_linux_playback", R"({"url":"-x"})", false,
                      "only absolute http(s) URLs can be played"},
                     {"open_linux_playback", R"({"url":"file:///etc/passwd"})", false,
                      "only absolute http(s) URLs can be played"},
                 });
}
#endif

// Cut at the NUL, the part file of "show.mp4\0" would be the finished "show.mp4" itself.
TEST(CommandDispatcher, APathWithANulLeavesTheFileBeforeItAlone) {
  TestApp app(dispatcher_builder());
  const std::filesystem::path folder = testing::TempDir() + "dispatcher-nul";
  std::filesystem::create_directories(folder);
  const std::filesystem::path finished = folder / "show.mp4";
  std::ofstream(finished) << "finished";
  const Json path = finished.string() + std::string(1, '\0');

  for (const char* command : {"cancel_download", "partial_size"}) {
    const auto answer = app.call(command, {{"id", 1}, {"path", path}});
    ASSERT_TRUE(answer) << command;
    EXPECT_FALSE(answer->ok) << command;
  }
  EXPECT_TRUE(std::filesystem::exists(finished));
  std::filesystem::remove_all(folder);
}

TEST(CommandDispatcher, AnswersMissingStateByNamingIt) {
  shell::Builder builder;
  builder.invoke_handler(movra::command_dispatcher);
  TestApp app(std::move(builder));
  expect_answers(app, {{"pause_download", R"({"id":1})", false,
                        "state not managed for field `state` on command `pause_download`"}});
}

} // namespace
