#include "shell/net/root_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::size_t certificates_in(std::string_view pem) {
  std::size_t count = 0;
  for (auto at = pem.find("-----BEGIN CERTIFICATE-----"); at != std::string_view::npos;
       at = pem.find("-----BEGIN CERTIFICATE-----", at + 1))
    ++count;
  return count;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The embedded set is the whole folder it was built from, each root whole, and the test root of a
// test build besides.
TEST(RootSet, HoldsEveryRootOfItsSource) {
  const std::string_view roots = shell::net::builtin_root_set();
  std::size_t expected = 0;
  for (const auto& entry : std::filesystem::directory_iterator(MOVRA_ROOT_CERTIFICATES_DIR)) {
    if (entry.path().extension() != ".crt")
      continue;
    const std::string pem = read_file(entry.path());
    EXPECT_NE(roots.find(pem), std::string_view::npos) << entry.path();
    expected += certificates_in(pem);
  }
  const std::string test_root = MOVRA_TEST_ROOT_CERT;
  if (!test_root.empty()) {
    EXPECT_NE(roots.find(read_file(test_root)), std::string_view::npos);
    ++expected;
  }
  EXPECT_GT(expected, 100u);
  EXPECT_EQ(certificates_in(roots), expected);
}

} // namespace
