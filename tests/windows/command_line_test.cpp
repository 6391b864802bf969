#include "platform/windows_command_line.h"
#include "windows_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace movra {
namespace {

using platform::quote_windows_argument;
using platform::windows_command_line;
using windows_testing::split_by_the_system;
using windows_testing::utf8;

TEST(WindowsCommandLine, QuotesTheArgumentSoThatTheSystemSplitsItBack) {
  struct Case {
    std::string name;
    std::string argument;
    std::string quoted;
  };
  const std::vector<Case> cases{
      {"plain", "https://media.example/a.mp4", "https://media.example/a.mp4"},
      {"empty", "", R"("")"},
      {"blank", "a b", R"("a b")"},
      {"tab", "a\tb", "\"a\tb\""},
      {"quote", R"(a"b)", R"("a\"b")"},
      {"only a quote", R"(")", R"("\"")"},
      {"backslashes without a quote stay single", R"(a\\b c)", R"("a\\b c")"},
      {"backslash before a quote", R"(a\"b)", R"("a\\\"b")"},
      {"two backslashes before a quote", R"(a\\"b)", R"("a\\\\\"b")"},
      {"trailing backslash of a quoted argument", R"(a b\)", R"("a b\\")"},
      {"trailing backslashes", R"(a b\\)", R"("a b\\\\")"},
      {"trailing backslash needs no quotes alone", R"(a\)", R"(a\)"},
      {"url with blanks and quotes", R"(https://media.example/rec 1/"a" 'b'.mp4)",
       R"("https://media.example/rec 1/\"a\" 'b'.mp4")"},
      {"non-ASCII", "https://media.example/Straße 🎬", "\"https://media.example/Straße 🎬\""},
  };
  const std::string program = R"(C:\Program Files\Windows Media Player\wmplayer.exe)";
  for (const Case& c : cases) {
    EXPECT_EQ(quote_windows_argument(c.argument), c.quoted) << c.name;
    const std::string line = windows_command_line(program, c.argument);
    EXPECT_EQ(line, "\"" + program + "\" " + c.quoted) << c.name;
    EXPECT_EQ(split_by_the_system(line), (std::vector<std::string>{program, c.argument})) << c.name;
  }
}

} // namespace
} // namespace movra
