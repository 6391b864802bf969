// Whose trouble a failed file step is: the folder's, which every download into it shares, or one
// file's, which leaves the others alone. The folder's is said in leading words of its own.
#include "download/part_file.h"
#include "immutable.h"
#include "transfer_fixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace movra::download::testing {
namespace {

constexpr const char* kFolderWords = "The download folder is unusable: ";

std::string message_of(const std::string& line) {
  return shell::Json::parse(line.substr(line.find(' ') + 1))["message"];
}

class FolderOrFile : public TransferFixture {};

TEST_F(FolderOrFile, TheFolderIsAtFaultOnlyWhenItTakesNoNewFile) {
  const auto file = dir_ / "file";
  write_file(file, "x");
  const auto locked = dir_ / "locked";
  std::filesystem::create_directories(locked);
  const Immutable immutable(locked);
  if (!immutable.held())
    GTEST_SKIP() << "this file system or user cannot make a folder immutable";
  const struct {
    std::filesystem::path path;
    bool at_fault;
  } cases[] = {
      {dir_ / "a.mp4.part", false},
      {dir_ / "missing" / "a.mp4.part", true},
      {file / "a.mp4.part", true},
      {locked / "a.mp4.part", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(folder_is_at_fault(c.path.string()), c.at_fault) << c.path;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2)
      << "the probe leaves nothing behind";
}

// A part file that not even root may write, as a program's lock or a file system's attribute may
// make it, costs only its own download; the next one into the same folder completes.
TEST_F(FolderOrFile, AnUnwritablePartFileFailsAloneWhileTheFolderServesOthers) {
  const auto held = dir_ / "held.mp4";
  write_file(held.string() + ".part", "kept");
  const Immutable immutable(held.string() + ".part");
  if (!immutable.held())
    GTEST_SKIP() << "this file system or user cannot make a file immutable";
  const auto other = dir_ / "other.mp4";

  start(1, server_->url("/file"), held.string());
  start(2, server_->url("/file"), other.string());
  const auto lines = events_.wait_finals(2);

  std::vector<std::string> finals;
  for (const auto& line : lines) {
    if (!line.starts_with("download:progress"))
      finals.push_back(line);
  }
  ASSERT_EQ(finals.size(), 2u) << ::testing::PrintToString(lines);
  const auto failed = std::find_if(finals.begin(), finals.end(), [](const auto& line) {
    return line.starts_with("download:error");
  });
  ASSERT_NE(failed, finals.end()) << ::testing::PrintToString(finals);
  EXPECT_EQ(message_of(*failed), "Cannot open the part file: Operation not permitted (1)");
  EXPECT_EQ(read_file(held.string() + ".part"), "kept");
  EXPECT_EQ(read_file(other), source_);
}

TEST_F(FolderOrFile, AFolderThatTakesNoNewFileIsTheFoldersTrouble) {
  const auto locked = dir_ / "locked";
  std::filesystem::create_directories(locked);
  const Immutable immutable(locked);
  if (!immutable.held())
    GTEST_SKIP() << "this file system or user cannot make a folder immutable";

  start(1, server_->url("/file"), (locked / "show.mp4").string());
  const auto lines = events_.wait_finals();

  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(message_of(lines[0]),
            std::string(kFolderWords) + "Cannot open the part file: Operation not permitted (1)");
}

// The folder goes away, as a pulled drive's does, after the last byte has been written: the
// rename finds nothing where the part file was.
TEST_F(FolderOrFile, AFolderGoneAtTheEndIsTheFoldersTrouble) {
  const auto folder = dir_ / "folder";
  const auto path = folder / "show.mp4";
  Behaviour stall;
  stall.stall_after = source_.size() - 1;
  server_->set_behaviour(stall);

  start(1, server_->url("/file"), path.string());
  for (int waited = 0;
       waited < 500 && regular_file_size(path.string() + ".part") < source_.size() - 1; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(regular_file_size(path.string() + ".part"), source_.size() - 1);
  std::filesystem::rename(folder, dir_ / "away");
  server_->release();
  const auto lines = events_.wait_finals();

  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(message_of(lines.back()), std::string(kFolderWords) +
                                          "Cannot move the finished file into place: No such "
                                          "file or directory (2)");
  EXPECT_EQ(read_file(dir_ / "away" / "show.mp4.part"), source_) << "every byte was written";
}

} // namespace
} // namespace movra::download::testing
