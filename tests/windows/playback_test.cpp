#include "platform/environment.h"
#include "platform/path_text.h"
#include "platform/windows/system_error_text.h"
#include "platform/windows_command_line.h"
#include "playback.h"
#include "windows_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <regex>
#include <vector>

namespace movra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using windows_testing::read_file;
using windows_testing::ScopedEnvironment;
using windows_testing::split_by_the_system;
using windows_testing::TempFolder;
using windows_testing::utf8;

// The base folders, with blanks and letters outside ASCII as real installations have them.
const std::map<std::string, std::wstring> kBaseFolders{
    {"ProgramFiles(x86)", L"Program Files (x86)"},
    {"ProgramFiles", L"Programme"},
    {"LocalAppData", L"Zo\u00eb\\AppData\\Local"},
};
constexpr const char* kMediaPlayer = "Windows Media Player\\wmplayer.exe";
constexpr const char* kChrome = "Google\\Chrome\\Application\\chrome.exe";
constexpr const char* kEdge = "Microsoft\\Edge\\Application\\msedge.exe";
constexpr const char* kUrl = "https://media.example/rec 1/\"a\" 'b'.mp4";

struct Record {
  fs::path player;
  std::string command_line;
};

// The player is not waited for, so its record is: it appears whole once the player has run.
std::optional<Record> wait_for_record(const fs::path& path) {
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < give_up) {
    if (const auto text = read_file(path)) {
      const auto line_end = text->find('\n');
      const std::string player = text->substr(0, line_end);
      return Record{platform::utf8_path(player), text->substr(line_end + 1)};
    }
    Sleep(20);
  }
  return std::nullopt;
}

// A machine of its own per case: base folders under a temporary folder, named by the three
// variables, with the stand-in player copied to where a real one would be installed.
class PlayerMachine {
public:
  explicit PlayerMachine(const std::vector<std::string>& variables) {
    for (const auto& [variable, folder] : kBaseFolders) {
      const bool set = std::find(variables.begin(), variables.end(), variable) != variables.end();
      // One value ends with a separator, as values may; the joined path must not double it.
      const std::wstring value =
          base(variable).wstring() + (variable == "ProgramFiles" ? L"\\" : L"");
      variables_.push_back(std::make_unique<ScopedEnvironment>(
          platform::widen(variable), set ? std::optional{value} : std::nullopt));
    }
  }

  fs::path base(const std::string& variable) const {
    return root_.path() / kBaseFolders.at(variable);
  }

  fs::path install(const std::string& variable, const std::string& candidate) {
    const fs::path path = base(variable) / platform::utf8_path(candidate);
    fs::create_directories(path.parent_path());
    fs::copy_file(windows_testing::program_folder() / "movra-recording-player.exe", path);
    return path;
  }

  fs::path install_folder(const std::string& variable, const std::string& candidate) {
    const fs::path path = base(variable) / platform::utf8_path(candidate);
    fs::create_directories(path);
    return path;
  }

  std::optional<Record> record() const { return wait_for_record(record_path_); }

private:
  TempFolder root_;
  fs::path record_path_ = root_.path() / "record.txt";
  ScopedEnvironment record_variable_{L"MOVRA_PLAYER_RECORD", record_path_.wstring()};
  std::vector<std::unique_ptr<ScopedEnvironment>> variables_;
};

const std::vector<std::string> kAllVariables{"ProgramFiles(x86)", "ProgramFiles", "LocalAppData"};

struct Installed {
  std::string variable;
  std::string candidate;
};

TEST(WindowsPlaybackLaunch, StartsTheFirstPlayerFoundInRealFolders) {
  struct Case {
    std::string name;
    std::vector<std::string> variables;
    std::vector<Installed> players;
    std::vector<Installed> empty_folders;
    std::optional<Installed> expected;
  };
  const std::vector<Case> cases{
      {"media player wins over browsers",
       kAllVariables,
       {{"ProgramFiles(x86)", kMediaPlayer},
        {"ProgramFiles(x86)", kChrome},
        {"ProgramFiles", kEdge}},
       {},
       Installed{"ProgramFiles(x86)", kMediaPlayer}},
      {"chrome in the last folder wins over edge in the first",
       kAllVariables,
       {{"ProgramFiles(x86)", kEdge}, {"LocalAppData", kChrome}},
       {},
       Installed{"LocalAppData", kChrome}},
      {"a media player folder without the program does not count",
       kAllVariables,
       {{"ProgramFiles", kEdge}},
       {{"ProgramFiles(x86)", "Windows Media Player"}},
       Installed{"ProgramFiles", kEdge}},
      {"an unset variable hides what lies in its folder",
       {"ProgramFiles", "LocalAppData"},
       {{"ProgramFiles(x86)", kMediaPlayer}, {"LocalAppData", kChrome}},
       {},
       Installed{"LocalAppData", kChrome}},
      {"no player", kAllVariables, {}, {}, std::nullopt},
      {"no variable", {}, {{"ProgramFiles(x86)", kMediaPlayer}}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    PlayerMachine machine(c.variables);
    for (const Installed& player : c.players) {
      machine.install(player.variable, player.candidate);
    }
    for (const Installed& folder : c.empty_folders) {
      machine.install_folder(folder.variable, folder.candidate);
    }
    const auto answer = open_windows_playback(kUrl);
    if (!c.expected) {
      EXPECT_EQ(answer, std::string{kNoWindowsPlayer}) << c.name;
      continue;
    }
    ASSERT_EQ(answer, std::nullopt) << c.name;
    const fs::path expected = machine.base(c.expected->variable) / c.expected->candidate;
    const auto record = machine.record();
    ASSERT_TRUE(record.has_value()) << c.name << ": the player left no record";
    EXPECT_TRUE(fs::equivalent(record->player, expected)) << c.name << ": " << record->player;
    const std::u8string path = expected.u8string();
    EXPECT_EQ(split_by_the_system(record->command_line),
              (std::vector<std::string>{{path.begin(), path.end()}, kUrl}))
        << c.name << ": " << record->command_line;
  }
}

TEST(WindowsPlaybackLaunch, HandsTheUrlOverAsOneArgument) {
  const std::vector<std::string> urls{
      "https://media.example/a.mp4?fdl=true", "https://media.example/rec 1/\"a\" 'b'.mp4",
      "https://media.example/a\\\"b c",       "https://media.example/a b\\",
      "https://media.example/a\\\\",          "https://media.example/Stra\u00dfe \U0001F3AC.mp4",
  };
  for (const std::string& url : urls) {
    PlayerMachine machine(kAllVariables);
    const fs::path player = machine.install("ProgramFiles", kMediaPlayer);
    ASSERT_EQ(open_windows_playback(url), std::nullopt) << url;
    const auto record = machine.record();
    ASSERT_TRUE(record.has_value()) << url << ": the player left no record";
    const std::u8string path = player.u8string();
    const std::string program{path.begin(), path.end()};
    EXPECT_EQ(record->command_line, platform::windows_command_line(program, url));
    EXPECT_EQ(split_by_the_system(record->command_line), (std::vector<std::string>{program, url}))
        << record->command_line;
  }
}

TEST(WindowsPlaybackLaunch, AnswersTheSystemErrorWhenTheFoundPlayerCannotStart) {
  PlayerMachine machine(kAllVariables);
  machine.install_folder("ProgramFiles(x86)", kMediaPlayer);
  machine.install("ProgramFiles", kChrome);

  const auto answer = open_windows_playback(kUrl);

  ASSERT_TRUE(answer.has_value()) << "a folder cannot be started, and no other player is tried";
  std::smatch code;
  ASSERT_TRUE(std::regex_search(*answer, code, std::regex{R"( \(os error (\d+)\)$)"})) << *answer;
  EXPECT_EQ(*answer, platform::system_error_text(std::stoul(code[1].str())));
  EXPECT_GT(code.position(0), 0) << "the message is missing";
}

TEST(WindowsPlaybackLaunch, RefusesWhatIsNotAWebAddress) {
  PlayerMachine machine(kAllVariables);
  machine.install("ProgramFiles(x86)", kMediaPlayer);
  for (const std::string url : {"", "-x", "file:///C:/Windows/win.ini", "C:\\a.mp4"}) {
    EXPECT_EQ(open_windows_playback(url), std::string{kUnplayableUrl}) << url;
  }
}

TEST(LinuxPlaybackOnWindows, IsRefused) {
  for (const std::string url : {"https://media.example/a.mp4", ""}) {
    EXPECT_EQ(open_linux_playback(url), "only available on Linux") << url;
  }
}

} // namespace
} // namespace movra
