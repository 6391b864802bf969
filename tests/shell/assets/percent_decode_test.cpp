#include "shell/assets/percent_decode.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

struct DecodeCase {
  std::string_view encoded;
  std::string_view decoded;
};

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

TEST(PercentDecode, DecodesEscapesAndKeepsMalformedOnes) {
  for (const DecodeCase& c : {
           DecodeCase{"index%2DAbCd1234.js", "index-AbCd1234.js"},
           DecodeCase{"%e2%82%ac and %E2%82%AC", "\xE2\x82\xAC and \xE2\x82\xAC"},
           DecodeCase{"a%2Fb", "a/b"},
           DecodeCase{"a+b", "a+b"},
           DecodeCase{"100%", "100%"},
           DecodeCase{"%4", "%4"},
           DecodeCase{"%zz%4g", "%zz%4g"},
           DecodeCase{"%%41", "%A"},
       }) {
    EXPECT_EQ(percent_decode_lossy(c.encoded), c.decoded) << c.encoded;
  }
}

// One U+FFFD per maximal ill-formed subsequence, so valid neighbours survive untouched.
TEST(PercentDecode, ReplacesInvalidUtf8) {
  const std::string f(kFffd);
  for (const auto& [encoded, decoded] : {
           std::pair<std::string_view, std::string>{"%FF", f},
           {"a%C3%28b", "a" + f + "(b"},
           {"%E2%82", f},
           {"%E2%82x", f + "x"},
           {"%C0%AF", f + f},
           {"%E0%80%AF", f + f + f},
           {"%ED%A0%80", f + f + f},
           {"%F4%90%80%80", f + f + f + f},
           {"%F0%9F%98", f},
           {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
           {"\xC3", f},
       }) {
    EXPECT_EQ(percent_decode_lossy(encoded), decoded) << encoded;
  }
}

} // namespace
} // namespace shell
