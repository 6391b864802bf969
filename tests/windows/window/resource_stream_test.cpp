#include "shell/platform/win32/win32.resource_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::ResourceStream;
using shell::win32::bytes_resource;
using shell::win32::ComPtr;
using shell::win32::make_resource_stream;

// Gives its parts as they are listed, a few bytes at a time, as a body arriving in pieces does.
class PartsResource final : public ResourceStream {
public:
  explicit PartsResource(std::vector<Part> parts) : parts_(std::move(parts)) {}
  Part read(std::size_t max_bytes) override {
    Part& next = parts_.at(index_);
    Part part{next.bytes.substr(0, max_bytes), false, next.failed};
    next.bytes.erase(0, part.bytes.size());
    if (next.bytes.empty() && !next.failed) {
      part.end = next.end;
      ++index_;
    }
    return part;
  }
  void abandon() override {}

private:
  std::vector<Part> parts_;
  std::size_t index_ = 0;
};

struct Drained {
  std::string bytes;
  HRESULT last = S_OK;
  int reads = 0;
};

Drained drain(IStream* stream, ULONG buffer_size) {
  Drained drained;
  std::vector<char> buffer(buffer_size);
  for (;;) {
    ULONG count = 0;
    drained.last = stream->Read(buffer.data(), buffer_size, &count);
    ++drained.reads;
    drained.bytes.append(buffer.data(), count);
    if (drained.last != S_OK || drained.reads > 1000)
      return drained;
  }
}

TEST(ResourceStream, GivesEveryByteAndEndsWithAShortRead) {
  const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (const ULONG size : {1UL, 7UL, 36UL, 37UL, 65536UL}) {
    SCOPED_TRACE(size);
    const auto whole = make_resource_stream(
        bytes_resource(std::vector<unsigned char>(text.begin(), text.end())), text.size());
    const Drained from_bytes = drain(whole.get(), size);
    EXPECT_EQ(from_bytes.bytes, text);
    EXPECT_EQ(from_bytes.last, S_FALSE);

    const auto pieces = make_resource_stream(std::make_unique<PartsResource>(
        std::vector<ResourceStream::Part>{{"0123456789", false, false},
                                          {"abcdefghijklmnopq", false, false},
                                          {"rstuvwxyz", true, false}}));
    const Drained from_pieces = drain(pieces.get(), size);
    EXPECT_EQ(from_pieces.bytes, text);
    EXPECT_EQ(from_pieces.last, S_FALSE);
  }
}

TEST(ResourceStream, ABodyThatBreaksOffFailsTheRead) {
  const auto stream = make_resource_stream(std::make_unique<PartsResource>(
      std::vector<ResourceStream::Part>{{"0123456789", false, false}, {"", true, true}}));
  const Drained drained = drain(stream.get(), 4);
  EXPECT_EQ(drained.bytes, "0123456789");
  EXPECT_TRUE(FAILED(drained.last));
}

TEST(ResourceStream, IsAgileAndTellsItsLengthAndPlaceOnly) {
  const auto stream = make_resource_stream(bytes_resource({1, 2, 3, 4, 5}), 5);
  EXPECT_TRUE(stream.as<IAgileObject>(IID_IAgileObject));
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 5u);

  unsigned char two[2];
  ULONG count = 0;
  ASSERT_EQ(stream->Read(two, 2, &count), S_OK);
  ULARGE_INTEGER position{};
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 2u);
  EXPECT_TRUE(FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr)));
  EXPECT_TRUE(FAILED(stream->Write(two, 2, &count)));

  const auto unknown = make_resource_stream(bytes_resource({1}));
  EXPECT_TRUE(FAILED(unknown->Stat(&stat, STATFLAG_NONAME)));
}

} // namespace
