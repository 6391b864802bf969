#include "download/part_file.h"
#include "held_by_another_program.h"
#include "platform/path_text.h"
#include "platform/windows/system_error_text.h"
#include "platform/windows/wide_text.h"
#include "windows_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace movra::download {
namespace {

namespace fs = std::filesystem;
using platform::UniqueHandle;
using windows_testing::HeldByAnotherProgram;
using windows_testing::read_file;
using windows_testing::TempFolder;
using windows_testing::write_file;

std::string error_of(DWORD code) {
  return platform::system_error_text(code);
}

UniqueHandle open_other(const fs::path& path, DWORD access, DWORD share) {
  return UniqueHandle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(WindowsPartFile, OpensWithoutTruncatingAndRefusesWhatIsNoFile) {
  struct Case {
    std::string name;
    std::string relative;
    std::optional<std::string> content; // written before the open
    bool folder = false;
    std::optional<std::string> expected_error;
    std::uint64_t expected_size = 0;
  };
  const std::vector<Case> cases{
      {"a missing file is created", "a.mp4.part", std::nullopt, false, std::nullopt, 0},
      {"an existing file keeps its bytes", "b.mp4.part", "0123456789", false, std::nullopt, 10},
      {"a name outside ASCII", "Stra\u00dfe \U0001F3AC.mp4.part", "abc", false, std::nullopt, 3},
      {"a folder", "c.part", std::nullopt, true, error_of(ERROR_ACCESS_DENIED), 0},
      {"a missing folder", "missing\\d.part", std::nullopt, false, error_of(ERROR_PATH_NOT_FOUND),
       0},
  };
  for (const Case& c : cases) {
    const TempFolder dir;
    const fs::path path = dir.path() / platform::utf8_path(c.relative);
    if (c.content) {
      write_file(path, *c.content);
    }
    if (c.folder) {
      fs::create_directory(path);
    }
    PartFile part;
    EXPECT_EQ(part.open(dir.utf8(platform::utf8_path(c.relative))), c.expected_error) << c.name;
    if (!c.expected_error) {
      EXPECT_EQ(part.size(), c.expected_size) << c.name;
    }
  }
}

TEST(WindowsPartFile, WritesFromTheOffsetAndFlushes) {
  const TempFolder dir;
  const std::string path = dir.utf8("a.part");
  write_file(dir.path() / "a.part", "0123456789");
  PartFile part;
  ASSERT_EQ(part.open(path), std::nullopt);

  EXPECT_EQ(part.reset_to(4), std::nullopt);
  EXPECT_EQ(part.write("abc", 3), std::nullopt);
  EXPECT_EQ(part.sync(), std::nullopt);

  EXPECT_EQ(part.size(), 7u);
  EXPECT_EQ(regular_file_size(path), 7u);
  EXPECT_EQ(read_file(dir.path() / "a.part"), "0123abc");
  EXPECT_EQ(part.reset_to(0), std::nullopt);
  EXPECT_EQ(part.size(), 0u);
}

TEST(WindowsPartFile, MayBeReadAndDeletedByOthersWhileOpen) {
  const TempFolder dir;
  const fs::path path = dir.path() / "a.part";
  PartFile part;
  ASSERT_EQ(part.open(dir.utf8("a.part")), std::nullopt);
  ASSERT_EQ(part.write("abc", 3), std::nullopt);

  // What partial_size and a cancel do while the transfer has not let go of the file yet.
  EXPECT_TRUE(
      open_other(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
  EXPECT_EQ(regular_file_size(dir.utf8("a.part")), 3u);
  EXPECT_EQ(remove_part_file(dir.utf8("a.part")), std::nullopt);

  // The transfer's own handle stays usable; the name is gone once it is closed.
  EXPECT_EQ(part.write("d", 1), std::nullopt);
  part.close();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(regular_file_size(dir.utf8("a.part")), 0u);
}

TEST(WindowsPartFile, ReportsAFileThatOthersHoldExclusively) {
  const TempFolder dir;
  write_file(dir.path() / "a.part", "abc");
  const UniqueHandle other = open_other(dir.path() / "a.part", GENERIC_READ, 0);
  ASSERT_TRUE(other);

  PartFile part;
  EXPECT_EQ(part.open(dir.utf8("a.part")), error_of(ERROR_SHARING_VIOLATION));
}

TEST(WindowsPartFile, CommitReplacesTheTarget) {
  struct Case {
    std::string name;
    std::optional<std::string> part;   // content, or no part file
    std::optional<std::string> target; // content before the commit
    bool keep_part_open = false;
    std::optional<std::string> expected_error;
  };
  const std::vector<Case> cases{
      {"a new target", "new", std::nullopt, false, std::nullopt},
      {"an existing target is replaced", "new", "old and longer", false, std::nullopt},
      {"while the transfer still holds the part file", "new", "old", true, std::nullopt},
      {"no part file", std::nullopt, "old", false, error_of(ERROR_FILE_NOT_FOUND)},
  };
  for (const Case& c : cases) {
    const TempFolder dir;
    const fs::path part_file = dir.path() / "a.mp4.part";
    const fs::path target = dir.path() / "a.mp4";
    PartFile open_part;
    if (c.part) {
      write_file(part_file, *c.part);
    }
    if (c.target) {
      write_file(target, *c.target);
    }
    if (c.keep_part_open) {
      ASSERT_EQ(open_part.open(dir.utf8("a.mp4.part")), std::nullopt) << c.name;
    }

    EXPECT_EQ(commit_part_file(dir.utf8("a.mp4.part"), dir.utf8("a.mp4")), c.expected_error)
        << c.name;

    EXPECT_EQ(read_file(target), c.expected_error ? c.target : c.part) << c.name;
    EXPECT_EQ(fs::exists(part_file), c.expected_error.has_value() && c.part.has_value()) << c.name;
  }
}

// Windows answers "access denied" as for a target in use, but no waiting would help: the commit
// says what is in the way at once, rather than blaming another program after a while.
TEST(WindowsPartFile, CommitOntoAFolderFailsAtOnceAndSaysSo) {
  const TempFolder dir;
  write_file(dir.path() / "a.mp4.part", "new");
  fs::create_directory(dir.path() / "a.mp4");

  EXPECT_EQ(commit_part_file(dir.utf8("a.mp4.part"), dir.utf8("a.mp4")),
            dir.utf8("a.mp4") + " is a folder");
  EXPECT_EQ(read_file(dir.path() / "a.mp4.part"), "new");
  EXPECT_TRUE(fs::is_directory(dir.path() / "a.mp4"));
}

// A part file that another program holds is that file's trouble; the folder still takes new
// files, and the probe that shows it leaves nothing behind.
TEST(WindowsPartFile, TheFolderIsAtFaultOnlyWhenItTakesNoNewFile) {
  const TempFolder dir;
  write_file(dir.path() / "file", "x");
  write_file(dir.path() / "held.mp4.part", "abc");
  const HeldByAnotherProgram other(dir.path() / "held.mp4.part", 60'000);
  ASSERT_TRUE(other.holds());
  struct Case {
    std::string relative;
    bool at_fault;
  };
  for (const Case& c : std::vector<Case>{{"held.mp4.part", false},
                                         {"a.mp4.part", false},
                                         {"missing\\a.mp4.part", true},
                                         {"file\\a.mp4.part", true}}) {
    EXPECT_EQ(folder_is_at_fault(dir.utf8(c.relative)), c.at_fault) << c.relative;
  }
  EXPECT_TRUE(folder_is_at_fault("Q:\\Filme\\a.mp4.part"));
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().wstring());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"file", L"held", L"held.mp4.part"}));
}

TEST(WindowsPartFile, CommitWaitsForAnotherProgramToLetGo) {
  struct Case {
    std::string name;
    const wchar_t* held;
    unsigned milliseconds;
    bool completes;
  };
  const std::vector<Case> cases{
      {"a player closing the old target", L"a.mp4", 300, true},
      {"a virus scanner looking at the finished part file", L"a.mp4.part", 100, true},
      {"a player that keeps the old target open", L"a.mp4", 60'000, false},
      {"a program that keeps the part file open", L"a.mp4.part", 60'000, false},
  };
  for (const Case& c : cases) {
    const TempFolder dir;
    write_file(dir.path() / "a.mp4.part", "new");
    write_file(dir.path() / "a.mp4", "old");
    const HeldByAnotherProgram other(dir.path() / c.held, c.milliseconds);
    ASSERT_TRUE(other.holds()) << c.name;

    const auto error = commit_part_file(dir.utf8("a.mp4.part"), dir.utf8("a.mp4"));

    EXPECT_EQ(error.has_value(), !c.completes) << c.name << ": " << error.value_or("");
    EXPECT_EQ(read_file(dir.path() / "a.mp4"), c.completes ? "new" : "old") << c.name;
    EXPECT_EQ(fs::exists(dir.path() / "a.mp4.part"), !c.completes) << c.name;
    if (error) {
      EXPECT_NE(error->find("another program"), std::string::npos) << *error;
      EXPECT_TRUE(error->ends_with(error_of(ERROR_ACCESS_DENIED)) ||
                  error->ends_with(error_of(ERROR_SHARING_VIOLATION)))
          << *error;
    }
  }
}

TEST(WindowsPartFile, OneKeyForEverySpellingOfTheSamePartFile) {
  const TempFolder dir;
  const std::string key = part_file_key(dir.utf8("Folder\\Show.mp4"));
  for (const char* same : {"Folder\\Show.mp4", "folder\\show.MP4", "FOLDER/./Show.mp4",
                           "Folder\\..\\Folder\\SHOW.mp4"}) {
    EXPECT_EQ(part_file_key(dir.utf8(same)), key) << same;
  }
  EXPECT_NE(part_file_key(dir.utf8("Folder\\Show.mp4.part")), key);
  EXPECT_NE(part_file_key(dir.utf8("Other\\Show.mp4")), key);
}

TEST(WindowsPartFile, SizesAndFolders) {
  const TempFolder dir;
  write_file(dir.path() / "file", "12345");
  fs::create_directory(dir.path() / "folder");
  struct Case {
    std::string relative;
    std::uint64_t size;
  };
  for (const Case& c : std::vector<Case>{{"file", 5}, {"folder", 0}, {"missing", 0}}) {
    EXPECT_EQ(regular_file_size(dir.utf8(c.relative)), c.size) << c.relative;
  }
  EXPECT_EQ(create_parent_folders(dir.utf8("new\\deeper\\a.mp4")), std::nullopt);
  EXPECT_TRUE(fs::is_directory(dir.path() / "new" / "deeper"));
  EXPECT_EQ(create_parent_folders(dir.utf8() + "/new/F\u00fcr Oma/a.mp4"), std::nullopt);
  EXPECT_TRUE(fs::is_directory(dir.path() / "new" / L"F\u00fcr Oma"));
  EXPECT_EQ(part_path("C:\\a\\b.mp4"), "C:\\a\\b.mp4.part");
}

// Windows' own texts for Windows' own error codes; which code a missing drive gives differs
// between systems.
TEST(WindowsPartFile, FoldersThatCannotBeMadeSayWhyInWindowsWords) {
  const TempFolder dir;
  write_file(dir.path() / "file", "12345");
  struct Case {
    std::string name;
    std::string target;
    std::vector<DWORD> errors;
  };
  const std::vector<Case> cases{
      {"a file where a folder should be", dir.utf8("file\\below\\a.mp4"), {ERROR_ALREADY_EXISTS}},
      {"a drive that is not there",
       "Q:\\Filme\\a.mp4",
       {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE}},
  };
  for (const Case& c : cases) {
    const auto error = create_parent_folders(c.target);
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_TRUE(std::any_of(c.errors.begin(), c.errors.end(),
                            [&](DWORD code) { return *error == error_of(code); }))
        << c.name << ": " << *error;
  }
}

// Far beyond MAX_PATH, with names outside the code page, as a deep folder on a share may be.
TEST(WindowsPartFile, LongPathsWorkThroughout) {
  const TempFolder dir;
  std::string target = dir.utf8();
  for (char letter = 'a'; letter < 'g'; ++letter) {
    target += "\\F\u00fcr Oma " + std::string(40, letter);
  }
  target += "\\M\u00fcnster-Tatort.mp4";
  const std::string part = part_path(target);
  ASSERT_GT(platform::widen(target).size(), std::size_t{MAX_PATH});

  ASSERT_EQ(create_parent_folders(part), std::nullopt);
  PartFile file;
  ASSERT_EQ(file.open(part), std::nullopt);
  EXPECT_EQ(file.write("abc", 3), std::nullopt);
  EXPECT_EQ(file.sync(), std::nullopt);
  file.close();
  EXPECT_EQ(regular_file_size(part), 3u);
  EXPECT_EQ(commit_part_file(part, target), std::nullopt);
  EXPECT_EQ(regular_file_size(target), 3u);

  ASSERT_EQ(file.open(part), std::nullopt);
  file.close();
  EXPECT_EQ(remove_part_file(part), std::nullopt);
  EXPECT_EQ(regular_file_size(part), 0u);
}

// A name the page let through whose part file name is one too long for the file system: the
// download fails with a text that says so, rather than quietly.
TEST(WindowsPartFile, APartNameBeyondTheFileSystemsLimitIsReported) {
  const TempFolder dir;
  const std::string target = dir.utf8(std::string(252, 'x') + ".mp4");
  PartFile file;
  const auto error = file.open(part_path(target));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, error_of(ERROR_FILENAME_EXCED_RANGE));
}

} // namespace
} // namespace movra::download
