/*
 * Checks that http_failure_text joins the code with its reason phrase, falling back to a fixed
 * marker for codes that have none, such as 299 and 599.
 */
#include "download/http_status.h"

#include <gtest/gtest.h>

namespace movra::download {
namespace {

TEST(HttpFailureText, CodeAndReasonPhrase) {
  const std::pair<long, const char*> cases[] = {
      {404, "HTTP 404 Not Found"},
      {416, "HTTP 416 Range Not Satisfiable"},
      {500, "HTTP 500 Internal Server Error"},
      {418, "HTTP 418 I'm a teapot"},
      {304, "HTTP 304 Not Modified"},
      {599, "HTTP 599 <unknown status code>"},
      {299, "HTTP 299 <unknown status code>"},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(http_failure_text(code), text);
}

} // namespace
} // namespace movra::download
