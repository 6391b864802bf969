#include "byte_range.h"
#include "file_answer.h"

#include <gtest/gtest.h>

namespace movra::sim {
namespace {

using Kind = RangeAsk::Kind;

TEST(ByteRange, ReadsWhatTheHeaderAsksOfTheBody) {
  struct Case {
    const char* header;
    Kind kind;
    std::uint64_t first;
    std::uint64_t last;
  };
  constexpr std::uint64_t size = 1000;
  const Case cases[] = {
      {"", Kind::whole, 0, 0},
      {"bytes=0-", Kind::part, 0, 999},
      {"bytes=500-", Kind::part, 500, 999},
      {"bytes=999-", Kind::part, 999, 999},
      {"bytes=10-19", Kind::part, 10, 19},
      {"bytes=10-5000", Kind::part, 10, 999},
      {"bytes=-100", Kind::part, 900, 999},
      {"bytes=-5000", Kind::part, 0, 999},
      {"bytes=1000-", Kind::unsatisfiable, 0, 0},
      {"bytes=2000-3000", Kind::unsatisfiable, 0, 0},
      {"bytes=-0", Kind::unsatisfiable, 0, 0},
      // Ignored: the whole body is sent.
      {"bytes=20-10", Kind::whole, 0, 0},
      {"bytes=0-1,5-6", Kind::whole, 0, 0},
      {"items=0-", Kind::whole, 0, 0},
      {"bytes=abc-", Kind::whole, 0, 0},
      {"bytes=-", Kind::whole, 0, 0},
      {"bytes= 5-", Kind::whole, 0, 0},
      {"bytes=99999999999999999999-", Kind::whole, 0, 0},
  };
  for (const Case& c : cases) {
    const RangeAsk ask = read_range(c.header, size);
    EXPECT_EQ(ask.kind, c.kind) << c.header;
    if (c.kind == Kind::part) {
      EXPECT_EQ(ask.first, c.first) << c.header;
      EXPECT_EQ(ask.last, c.last) << c.header;
    }
  }
}

TEST(ByteRange, AnEmptyFileHasNoRangeToGive) {
  EXPECT_EQ(read_range("bytes=0-", 0).kind, Kind::unsatisfiable);
  EXPECT_EQ(read_range("bytes=-10", 0).kind, Kind::unsatisfiable);
}

FileFaults ignoring_ranges() {
  FileFaults faults;
  faults.ignore_range = true;
  return faults;
}

FileFaults without_length() {
  FileFaults faults;
  faults.chunked = true;
  return faults;
}

TEST(FileAnswer, FollowsTheRangeUnlessAFaultSaysOtherwise) {
  struct Case {
    const char* name;
    const char* range;
    FileFaults faults;
    int status;
    std::uint64_t first;
    std::uint64_t length;
    const char* content_range;
    bool chunked;
  };
  const Case cases[] = {
      {"fresh start", "", {}, 200, 0, 5000, "", false},
      {"resume", "bytes=1500-", {}, 206, 1500, 3500, "bytes 1500-4999/5000", false},
      {"complete part file", "bytes=5000-", {}, 416, 0, 0, "bytes */5000", false},
      {"range ignored", "bytes=1500-", ignoring_ranges(), 200, 0, 5000, "", false},
      {"no length", "", without_length(), 200, 0, 5000, "", true},
      {"resume without length", "bytes=10-", without_length(), 206, 10, 4990, "bytes 10-4999/5000",
       true},
  };
  for (const Case& c : cases) {
    const FileAnswer answer = plan_file_answer(c.range, 5000, c.faults);
    EXPECT_EQ(answer.status, c.status) << c.name;
    EXPECT_EQ(answer.first, c.first) << c.name;
    EXPECT_EQ(answer.length, c.length) << c.name;
    EXPECT_EQ(answer.content_range, c.content_range) << c.name;
    EXPECT_EQ(answer.chunked, c.chunked) << c.name;
  }
}

} // namespace
} // namespace movra::sim
