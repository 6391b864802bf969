#include "legacy_location.h"
#include "platform/environment.h"
#include "shell/net/user_agent.h"
#include "windows_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace movra {
namespace {

using windows_testing::ScopedEnvironment;

TEST(WindowsEnvironment, ReadsValuesAsUtf16AndAnswersUtf8) {
  struct Case {
    std::string name;
    std::optional<std::wstring> value;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases{
      {"unset", std::nullopt, std::nullopt},
      {"ASCII", L"C:\\Program Files", "C:\\Program Files"},
      {"non-ASCII", L"C:\\Users\\Zo\u00eb \u65e5\u672c", "C:\\Users\\Zo\u00eb \u65e5\u672c"},
      {"outside the basic plane", L"D:\\\U0001F3AC", "D:\\\U0001F3AC"},
      {"longer than a first guess", std::wstring(5000, L'x'), std::string(5000, 'x')},
      {"an unpaired surrogate is not valid Unicode", std::wstring{L"C:\\a"} + wchar_t{0xD800},
       std::nullopt},
  };
  for (const Case& c : cases) {
    const ScopedEnvironment variable{L"MOVRA_TEST_VARIABLE", c.value};
    EXPECT_EQ(platform::environment_variable("MOVRA_TEST_VARIABLE"), c.expected) << c.name;
  }
}

TEST(WindowsEnvironment, FindsTheLegacyFileUnderAppData) {
  struct Case {
    std::optional<std::wstring> appdata;
    std::optional<std::wstring> expected;
  };
  const std::vector<Case> cases{
      {L"C:\\Users\\ana\\AppData\\Roaming",
       L"C:\\Users\\ana\\AppData\\Roaming\\Movra-Downloader\\Local Storage\\file__0.localstorage"},
      {L"C:\\Users\\J\u00fcrgen \u5f20\\AppData\\Roaming",
       L"C:\\Users\\J\u00fcrgen \u5f20\\AppData\\Roaming\\Movra-Downloader\\Local "
       L"Storage\\file__0.localstorage"},
      // Only APPDATA counts on Windows; the Linux configuration folders are not looked at.
      {std::nullopt, std::nullopt},
  };
  const ScopedEnvironment config{L"XDG_CONFIG_HOME", L"C:\\config"};
  const ScopedEnvironment home{L"HOME", L"C:\\home"};
  for (const Case& c : cases) {
    const ScopedEnvironment appdata{L"APPDATA", c.appdata};
    const auto expected =
        c.expected ? std::optional{std::filesystem::path{*c.expected}} : std::nullopt;
    EXPECT_EQ(legacy_database_path(), expected);
  }
}

TEST(WindowsUserAgent, NamesWindows) {
  EXPECT_STREQ(shell::net::kUserAgent, "MOVRADownloader/2.0.0 (windows)");
}

} // namespace
} // namespace movra
