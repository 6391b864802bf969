/*
 * Checks parse_content_range against a table of header texts, where each valid one must yield the
 * expected first, last and complete fields and each malformed one must yield nothing.
 */
#include "download/content_range.h"

#include <gtest/gtest.h>

namespace movra::download {
namespace {

TEST(ContentRange, ParsesOnlyWellFormedValues) {
  using U = std::optional<std::uint64_t>;
  struct Case {
    const char* text;
    bool valid;
    U first, last, complete;
  };
  // The unit may be any case and surrounding spaces are allowed; a star total leaves complete
  // empty, a star range leaves first and last empty, and a star in both places is rejected.
  const Case cases[] = {
      {"bytes 100-199/200", true, 100, 199, 200},
      {" bytes 0-0/1 ", true, 0, 0, 1},
      {"BYTES 5-9/*", true, 5, 9, std::nullopt},
      {"bytes */4096", true, std::nullopt, std::nullopt, 4096},
      {"bytes */*", false, {}, {}, {}},
      {"bytes 100-199/150", false, {}, {}, {}}, // last beyond the end
      {"bytes 200-100/300", false, {}, {}, {}},
      {"bytes 100-/200", false, {}, {}, {}},
      {"bytes -5-10/20", false, {}, {}, {}},
      {"items 0-1/2", false, {}, {}, {}},
      {"bytes 0-1", false, {}, {}, {}},
      {"bytes 0x10-20/30", false, {}, {}, {}},
      {"", false, {}, {}, {}},
  };
  for (const auto& c : cases) {
    const auto range = parse_content_range(c.text);
    ASSERT_EQ(range.has_value(), c.valid) << c.text;
    // Field checks run only for parsed values, since a rejected text has none to compare.
    if (!range)
      continue;
    EXPECT_EQ(range->first, c.first) << c.text;
    EXPECT_EQ(range->last, c.last) << c.text;
    EXPECT_EQ(range->complete, c.complete) << c.text;
  }
}

} // namespace
} // namespace movra::download
