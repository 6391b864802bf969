#include "recording_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace movra::sim {
namespace {

std::string bytes(std::uint64_t seed, std::uint64_t offset, std::size_t length) {
  std::string out(length, '\0');
  fill_recording(seed, offset, out);
  return out;
}

TEST(RecordingBytes, AnySliceEqualsTheSameBytesOfTheWholeFile) {
  const std::uint64_t seed = recording_seed(5240117, "hd");
  const std::string whole = bytes(seed, 0, 4096);
  struct Slice {
    std::uint64_t offset;
    std::size_t length;
  };
  for (const Slice slice : {Slice{0, 1}, Slice{1, 7}, Slice{7, 2}, Slice{8, 8}, Slice{13, 1000},
                            Slice{4000, 96}, Slice{4095, 1}}) {
    EXPECT_EQ(bytes(seed, slice.offset, slice.length), whole.substr(slice.offset, slice.length))
        << "offset " << slice.offset << ", length " << slice.length;
  }
}

TEST(RecordingBytes, FilesDifferByBroadcastAndQualityOnly) {
  EXPECT_EQ(recording_seed(5240117, "hd"), recording_seed(5240117, "hd"));
  const std::string hd = bytes(recording_seed(5240117, "hd"), 0, 64);
  EXPECT_NE(hd, bytes(recording_seed(5240117, "hq"), 0, 64));
  EXPECT_NE(hd, bytes(recording_seed(5241148, "hd"), 0, 64));
}

TEST(RecordingBytes, LookLikeCompressedVideoRatherThanAPattern) {
  const std::string sample = bytes(recording_seed(1, "nq"), 1 << 20, 1 << 16);
  int counts[256] = {};
  for (const char c : sample)
    ++counts[static_cast<unsigned char>(c)];
  for (const int count : counts) {
    EXPECT_GT(count, 128);
    EXPECT_LT(count, 384);
  }
}

} // namespace
} // namespace movra::sim
