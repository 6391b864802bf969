#include "shell/plugins/updater/minisign.h"
#include "windows_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell::updater {
namespace {

namespace fs = std::filesystem;

// Made by the minisign tool on the build machine (make-signatures).
std::string signed_file(const std::string& name) {
  const auto text = movra::windows_testing::read_file(fs::path(MOVRA_SIGNATURES) / name);
  if (!text)
    throw std::runtime_error("missing test file " + name);
  return *text;
}

TEST(WindowsMinisign, VerifiesSignaturesOfTheMinisignTool) {
  struct Case {
    const char* name;
    const char* signature;
    const char* message;
    bool accepted;
  };
  const std::vector<Case> cases{
      {"prehashed signature", "update.bin.minisig", "update.bin", true},
      {"legacy signature", "update.bin.legacy.minisig", "update.bin", true},
      {"signed by another key", "update.bin.other.minisig", "update.bin", false},
      {"one byte flipped", "update.bin.minisig", "flipped.bin", false},
      {"legacy, one byte flipped", "update.bin.legacy.minisig", "flipped.bin", false},
  };
  const auto key = parse_public_key(signed_file("signer.pub"));
  ASSERT_TRUE(key);
  for (const Case& c : cases) {
    const auto failure = verify(*key, signed_file(c.signature), signed_file(c.message));
    EXPECT_EQ(!failure, c.accepted) << c.name << ": " << failure.value_or("accepted");
  }
}

TEST(WindowsMinisign, TheOtherKeyAcceptsOnlyItsOwnSignature) {
  const auto other = parse_public_key(signed_file("other.pub"));
  ASSERT_TRUE(other);
  EXPECT_FALSE(verify(*other, signed_file("update.bin.other.minisig"), signed_file("update.bin")));
  EXPECT_TRUE(verify(*other, signed_file("update.bin.minisig"), signed_file("update.bin")));
}

} // namespace
} // namespace shell::updater
