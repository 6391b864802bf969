#include "shell/core/context.h"
#include "shell/core/page_origin.h"

#include <gtest/gtest.h>

namespace {

TEST(PageOrigin, IsTheEmbeddedOriginUnlessTheBuildLoadsTheDevelopmentServer) {
  shell::Context context;
  context.dev_url = "http://localhost:1420";
  EXPECT_EQ(shell::page_origin(context, "movra://localhost"), "movra://localhost");

  context.load_dev_url = true;
  EXPECT_EQ(shell::page_origin(context, "movra://localhost"), "http://localhost:1420");
  context.dev_url = "http://localhost:1420/";
  EXPECT_EQ(shell::page_origin(context, "movra://localhost"), "http://localhost:1420");
}

TEST(PageOrigin, CoversItsOwnAddressesOnly) {
  struct Case {
    const char* address;
    bool on_origin;
  };
  const Case cases[] = {
      {"http://localhost:1420", true},
      {"http://localhost:1420/", true},
      {"http://localhost:1420/index.html?x=1", true},
      {"http://localhost:14200/index.html", false},
      {"http://localhost:1420.example.test/", false},
      {"http://localhost:142", false},
      {"https://localhost:1420/", false},
      {"movra://localhost/index.html", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::is_on_origin(c.address, "http://localhost:1420"), c.on_origin) << c.address;
}

} // namespace
