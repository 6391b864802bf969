// The transfer's reading of a response: the Content-Range header value and the status code.

#include "download/content_range.h"
#include "download/http_status.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using movra::download::ContentRange;
using movra::download::parse_content_range;

void check_range(std::string_view value) {
  const auto range = parse_content_range(value);
  if (!range)
    return;
  if (range->first.has_value() != range->last.has_value())
    std::abort();
  if (!range->first) {
    if (!range->complete) // "bytes */*" says nothing
      std::abort();
  } else if (*range->last < *range->first ||
             (range->complete && *range->last >= *range->complete)) {
    std::abort();
  }
  // What was read must read back the same when written in the canonical form.
  std::string canonical = "bytes ";
  canonical += range->first ? std::to_string(*range->first) + "-" + std::to_string(*range->last)
                            : std::string("*");
  canonical += "/";
  canonical += range->complete ? std::to_string(*range->complete) : std::string("*");
  const auto again = parse_content_range(canonical);
  if (!again || again->first != range->first || again->last != range->last ||
      again->complete != range->complete)
    std::abort();
}

void check_status(long code) {
  const std::string_view phrase = movra::download::reason_phrase(code);
  const std::string text = movra::download::http_failure_text(code);
  if (phrase.empty() || !text.starts_with("HTTP " + std::to_string(code) + " ") ||
      !text.ends_with(phrase))
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_range(input);
  // As the header callback hands it over: everything after the colon, line end included.
  check_range(std::string(input) + "\r\n");

  long code = 0;
  std::memcpy(&code, data, size < sizeof code ? size : sizeof code);
  check_status(code);
  check_status(code % 1000);
  return 0;
}
