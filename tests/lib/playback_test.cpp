#include "playback.h"

#include "temp_dir.h"
#include <fcntl.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace movra {
namespace {

using testing_support::TempDir;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(PlayableUrl, OnlyAbsoluteWebAddressesPass) {
  const std::vector<std::string> accepted{
      "http://example.com",
      "HTTPS://Example.com/Recording.mp4",
      "https://user:secret@media.example:8443/a?b#c",
      "http://[::1]:8080/x",
      "https://example.com/a b/'quoted' \"twice\"",
  };
  const std::vector<std::string> refused{
      "",
      "-x",
      "--help",
      "file:///etc/passwd",
      "ftp://example.com/a",
      "javascript:alert(1)",
      "http:/example.com",
      "http://",
      "https:///etc/passwd",
      "https://:443/x",
      "https://user@/x",
      "http://[]/x",
      "httpx://example.com",
      " https://example.com",
      "example.com/https://x",
  };
  for (const std::string& url : accepted) {
    EXPECT_TRUE(is_playable_url(url)) << url;
  }
  for (const std::string& url : refused) {
    EXPECT_FALSE(is_playable_url(url)) << url;
  }
}

constexpr const char* kX86 = "C:\\Program Files (x86)";
constexpr const char* kProgramFiles = "C:\\Program Files";
constexpr const char* kLocal = "C:\\Users\\ana\\AppData\\Local";
constexpr const char* kUrl = "https://media.example/rec 1/\"a\" 'b'.mp4";

std::string wmp(const std::string& base) {
  return base + "\\Windows Media Player\\wmplayer.exe";
}
std::string chrome(const std::string& base) {
  return base + "\\Google\\Chrome\\Application\\chrome.exe";
}
std::string edge(const std::string& base) {
  return base + "\\Microsoft\\Edge\\Application\\msedge.exe";
}

struct StartCall {
  std::string program;
  std::string url;
  bool operator==(const StartCall&) const = default;
};

TEST(WindowsPlayback, SearchesPlayersBeforeFoldersAndStartsTheFirstFound) {
  const std::map<std::string, std::string, std::less<>> all_bases{
      {"ProgramFiles(x86)", kX86}, {"ProgramFiles", kProgramFiles}, {"LocalAppData", kLocal}};
  struct Case {
    std::string name;
    std::map<std::string, std::string, std::less<>> environment;
    std::set<std::string> existing;
    std::optional<std::string> start_failure;
    std::vector<StartCall> expected_starts;
    std::optional<std::string> expected_answer;
  };
  const std::vector<Case> cases{
      {"media player wins over browsers",
       all_bases,
       {wmp(kX86), chrome(kX86), edge(kX86)},
       std::nullopt,
       {{wmp(kX86), kUrl}},
       std::nullopt},
      {"chrome in the last folder wins over edge in the first",
       all_bases,
       {edge(kX86), chrome(kLocal)},
       std::nullopt,
       {{chrome(kLocal), kUrl}},
       std::nullopt},
      {"a media player folder without the program does not count",
       all_bases,
       {"C:\\Program Files\\Windows Media Player", edge(kProgramFiles)},
       std::nullopt,
       {{edge(kProgramFiles), kUrl}},
       std::nullopt},
      {"unset variables are left out",
       {{"LocalAppData", kLocal}},
       {wmp(kX86), chrome(kLocal)},
       std::nullopt,
       {{chrome(kLocal), kUrl}},
       std::nullopt},
      {"a trailing separator is not doubled",
       {{"ProgramFiles", "D:\\Apps\\"}},
       {"D:\\Apps\\Windows Media Player\\wmplayer.exe"},
       std::nullopt,
       {{"D:\\Apps\\Windows Media Player\\wmplayer.exe", kUrl}},
       std::nullopt},
      {"a failed start is answered and nothing else is tried",
       all_bases,
       {wmp(kX86), chrome(kX86)},
       "Access is denied. (os error 5)",
       {{wmp(kX86), kUrl}},
       "Access is denied. (os error 5)"},
      {"no player", all_bases, {}, std::nullopt, {}, std::string{kNoWindowsPlayer}},
      {"no variable", {}, {wmp(kX86)}, std::nullopt, {}, std::string{kNoWindowsPlayer}},
  };
  for (const Case& c : cases) {
    std::vector<StartCall> starts;
    const auto answer = launch_windows_player(
        kUrl,
        [&](std::string_view name) -> std::optional<std::string> {
          const auto found = c.environment.find(name);
          return found == c.environment.end() ? std::nullopt : std::optional{found->second};
        },
        [&](const std::string& path) { return c.existing.contains(path); },
        [&](const std::string& program, const std::string& url) {
          starts.push_back({program, url});
          return c.start_failure;
        });
    EXPECT_EQ(answer, c.expected_answer) << c.name;
    EXPECT_EQ(starts, c.expected_starts) << c.name;
  }
}

TEST(WindowsPlayback, RefusesOtherUrlsBeforeLookingForAPlayer) {
  for (const std::string url : {"", "-x", "file:///etc/passwd"}) {
    bool touched = false;
    const auto answer = launch_windows_player(
        url,
        [&](std::string_view) -> std::optional<std::string> {
          touched = true;
          return kX86;
        },
        [&](const std::string&) { return touched = true; },
        [&](const std::string&, const std::string&) -> std::optional<std::string> {
          touched = true;
          return std::nullopt;
        });
    EXPECT_EQ(answer, std::string{kUnplayableUrl}) << url;
    EXPECT_FALSE(touched) << url;
  }
}

TEST(WindowsPlayback, IsNotAvailableInThisBuild) {
  EXPECT_EQ(open_windows_playback("https://media.example/a.mp4"), "only available on Windows");
}

class ScopedEnv {
public:
  ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) {
      old_ = old;
    }
    setenv(name_.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string name_;
  std::optional<std::string> old_;
};

class ScopedCurrentPath {
public:
  explicit ScopedCurrentPath(const fs::path& path) : old_(fs::current_path()) {
    fs::current_path(path);
  }
  ~ScopedCurrentPath() { fs::current_path(old_); }
  ScopedCurrentPath(const ScopedCurrentPath&) = delete;
  ScopedCurrentPath& operator=(const ScopedCurrentPath&) = delete;

private:
  fs::path old_;
};

void write_script(const fs::path& path, const std::string& body, fs::perms perms) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << body;
  fs::permissions(path, perms);
}

constexpr auto kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read;
constexpr auto kNotExecutable = fs::perms::owner_read | fs::perms::owner_write;

TEST(LinuxPlayerSearch, TakesTheFirstExecutablePlayerFromAbsoluteEntries) {
  enum class Kind { executable, not_executable, folder, link };
  struct File {
    std::string path;
    Kind kind;
  };
  struct Case {
    std::string name;
    std::vector<File> files;
    // Entries starting with '/' are placed under the test folder; the others stay as written.
    std::vector<std::string> entries;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases{
      {"player order beats folder order",
       {{"a/mpv", Kind::executable}, {"b/vlc", Kind::executable}},
       {"/a", "/b"},
       "/b/vlc"},
      {"a file that is not executable is skipped",
       {{"a/vlc", Kind::not_executable}, {"a/mpv", Kind::executable}},
       {"/a"},
       "/a/mpv"},
      {"a folder is skipped",
       {{"a/vlc", Kind::folder}, {"b/vlc", Kind::executable}},
       {"/a", "/b"},
       "/b/vlc"},
      {"a link to an executable counts", {{"a/vlc", Kind::link}}, {"/a"}, "/a/vlc"},
      {"empty and relative entries are skipped",
       {{"vlc", Kind::executable}, {"a/vlc", Kind::executable}, {"b/totem", Kind::executable}},
       {"", ".", "a", "/b", ""},
       "/b/totem"},
      {"the last candidate is found",
       {{"b/google-chrome", Kind::executable}},
       {"/a", "/b"},
       "/b/google-chrome"},
      {"nothing", {{"a/vlc", Kind::not_executable}}, {"/a", "/missing"}, std::nullopt},
      {"empty PATH", {{"vlc", Kind::executable}}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    const ScopedCurrentPath in_dir(dir.path());
    for (const File& file : c.files) {
      const fs::path path = dir.path() / file.path;
      if (file.kind == Kind::folder) {
        fs::create_directories(path);
        fs::permissions(path, fs::perms::all);
      } else if (file.kind == Kind::link) {
        write_script(dir.path() / "real-player", "#!/bin/sh\n", kExecutable);
        fs::create_directories(path.parent_path());
        fs::create_symlink(dir.path() / "real-player", path);
      } else {
        write_script(path, "#!/bin/sh\n",
                     file.kind == Kind::executable ? kExecutable : kNotExecutable);
      }
    }
    std::string search_path;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      const std::string& entry = c.entries[i];
      search_path +=
          (i == 0 ? "" : ":") + (entry.starts_with('/') ? dir.path().string() + entry : entry);
    }
    const auto expected =
        c.expected ? std::optional{dir.path() / c.expected->substr(1)} : std::nullopt;
    EXPECT_EQ(find_linux_player(search_path), expected) << c.name << " PATH=" << search_path;
  }
}

// Lists the processes whose parent is this test, zombies included.
std::vector<pid_t> children_of_this_process() {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) {
      continue;
    }
    const auto after_name = line.rfind(')');
    if (after_name == std::string::npos) {
      continue;
    }
    std::istringstream fields(line.substr(after_name + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    if (parent == getpid()) {
      children.push_back(std::stoi(entry.path().filename().string()));
    }
  }
  return children;
}

template <typename Predicate> bool eventually(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class LinuxPlayback : public testing::Test {
protected:
  // A player that writes down its argument count, its first argument and whether it inherited
  // the test's extra descriptor, then exits at once.
  void install_recording_player(const std::string& name) {
    const std::string record = (dir.path() / "record").string();
    std::ostringstream script;
    script << "#!/bin/sh\n"
           << "{ printf '%s\\n' \"$#\"; "
           << "[ -e /proc/self/fd/" << extra_fd << " ] && echo inherited || echo closed; "
           << "printf '%s' \"$1\"; } > '" << record << ".tmp'\n"
           << "/bin/mv '" << record << ".tmp' '" << record << "'\n";
    write_script(bin / name, script.str(), kExecutable);
  }

  std::optional<std::string> record() const {
    std::ifstream in(dir.path() / "record");
    if (!in) {
      return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(in), {}};
  }

  void SetUp() override {
    const int null_device = open("/dev/null", O_RDONLY);
    // Well above the descriptors the shell juggles while redirecting.
    extra_fd = fcntl(null_device, F_DUPFD, 100);
    close(null_device);
  }
  void TearDown() override { close(extra_fd); }

  TempDir dir;
  fs::path bin = dir.path() / "bin";
  ScopedEnv path{"PATH", (dir.path() / "empty").string() + ":" + bin.string()};
  int extra_fd = -1;
};

TEST_F(LinuxPlayback, StartsThePlayerWithTheUrlAsItsOnlyArgumentAndReapsIt) {
  install_recording_player("celluloid");
  write_script(bin / "vlc", "#!/bin/sh\nexit 0\n", kNotExecutable);
  const std::string url = "https://media.example/rec 1/\"a\" 'b' $HOME;x.mp4";

  EXPECT_EQ(open_linux_playback(url), std::nullopt);

  ASSERT_TRUE(eventually([&] { return record().has_value(); }));
  EXPECT_EQ(*record(), "1\nclosed\n" + url);
  EXPECT_TRUE(eventually([] { return children_of_this_process().empty(); }))
      << "the player was not reaped";
}

TEST_F(LinuxPlayback, RefusesOtherUrlsWithoutStartingAnything) {
  install_recording_player("vlc");
  for (const std::string url : {"-x", "file:///etc/passwd", ""}) {
    EXPECT_EQ(open_linux_playback(url), std::string{kUnplayableUrl}) << url;
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(record(), std::nullopt);
  EXPECT_TRUE(children_of_this_process().empty());
}

TEST_F(LinuxPlayback, FailsWhenNoPlayerIsInstalled) {
  EXPECT_EQ(open_linux_playback("https://media.example/a.mp4"), std::string{kNoLinuxPlayer});
}

TEST_F(LinuxPlayback, AnswersTheSystemErrorOfAPlayerThatCannotStart) {
  write_script(bin / "vlc", "#!/nonexistent/interpreter\n", kExecutable);
  install_recording_player("mpv");

  EXPECT_EQ(open_linux_playback("https://media.example/a.mp4"),
            "No such file or directory (os error 2)");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(record(), std::nullopt) << "no other player is tried";
}

} // namespace
} // namespace movra
