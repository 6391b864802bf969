#include "held_by_another_program.h"
#include "platform/path_text.h"
#include "platform/windows/long_path.h"
#include "platform/windows/system_error_text.h"
#include "transfer_fixture.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace movra::download::testing {
namespace {

// std::filesystem under mingw cannot remove what lies beyond MAX_PATH, so the deep folders go
// first, through the extended form.
void remove_tree(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") {
        continue;
      }
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree(folder + L"\\" + name);
      } else {
        DeleteFileW((folder + L"\\" + name).c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

class WindowsTransferPaths : public TransferFixture {
protected:
  ~WindowsTransferPaths() override { remove_tree(L"\\\\?\\" + dir_.wstring() + L"\\F\u00fcr Oma"); }
};

// The download lands whole where the page said, under names outside the code page and beyond
// MAX_PATH, and no garbled folder appears beside it.
TEST_F(WindowsTransferPaths, LandsUnderAnyNameAndLength) {
  std::string deep;
  for (char letter = 'a'; letter < 'g'; ++letter) {
    deep += "\\F\u00fcr Oma " + std::string(40, letter);
  }
  const std::vector<std::string> targets{
      "\\F\u00fcr Oma\\M\u00fcnster-Tatort.mp4",
      "/F\u00fcr Oma/Serien/\u6620\u753b \U0001F3AC.mp4",
      "\\F\u00fcr Oma" + deep + "\\M\u00fcnster-Tatort.mp4",
  };
  std::uint64_t id = 0;
  for (const std::string& relative : targets) {
    const std::string path = platform::utf8_text(dir_) + relative;
    events_.clear();

    start(++id, server_->url("/file"), path);
    const auto lines = events_.wait_finals();

    ASSERT_FALSE(lines.empty()) << path;
    EXPECT_EQ(lines.back(), R"(download:complete {"id":)" + std::to_string(id) + R"(,"path":")" +
                                in_json(path) + R"("})");
    EXPECT_EQ(read_file(platform::file_api_path(path)), source_) << path;
  }
  std::set<std::wstring> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    entries.insert(entry.path().filename().wstring());
  }
  EXPECT_EQ(entries, std::set<std::wstring>{L"F\u00fcr Oma"});
}

// A part file that a player or a virus scanner holds is that download's own trouble: it fails
// without the words that would hold the folder, and the next download into the folder completes.
TEST_F(WindowsTransferPaths, APartFileHeldByAnotherProgramFailsAloneWhileTheFolderServesOthers) {
  const std::filesystem::path held = dir_ / "held.mp4";
  write_file(dir_ / "held.mp4.part", "kept");
  const windows_testing::HeldByAnotherProgram other(dir_ / "held.mp4.part", 60'000);
  ASSERT_TRUE(other.holds());

  start(1, server_->url("/file"), platform::utf8_text(held));
  start(2, server_->url("/file"), platform::utf8_text(dir_ / "other.mp4"));
  const auto lines = events_.wait_finals(2);

  std::vector<std::string> errors;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(errors),
               [](const std::string& line) { return line.starts_with("download:error"); });
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(shell::Json::parse(errors[0].substr(errors[0].find(' ') + 1))["message"],
            "Cannot open the part file: " + platform::system_error_text(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(read_file(dir_ / "other.mp4"), source_);
  EXPECT_EQ(read_file(dir_ / "held.mp4.part"), "kept");
}

} // namespace
} // namespace movra::download::testing
