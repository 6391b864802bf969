#include "options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace movra::sim {
namespace {

Options parse(const std::vector<std::string_view>& arguments) {
  return parse_options(arguments);
}

TEST(SimulatorOptions, APublicOriginIsTakenOnlyAsSchemeAndHost) {
  struct Case {
    std::string_view value;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"https://localhost:8443", true},
      {"http://127.0.0.1:9000", true},
      {"https://localhost:8443/", false},
      {"https://localhost:8443/app_api", false},
      {"https://", false},
      {"localhost:8443", false},
      {"ftp://localhost", false},
  };
  for (const auto& [value, accepted] : cases) {
    if (accepted)
      EXPECT_EQ(parse({"--public-origin", value}).public_origin, value);
    else
      EXPECT_THROW(parse({"--public-origin", value}), std::invalid_argument) << value;
  }
  EXPECT_EQ(parse({"--port", "0"}).public_origin, "");
}

} // namespace
} // namespace movra::sim
