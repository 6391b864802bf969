// The update signature check. An input is a text, a NUL byte and the rest; without a NUL the rest
// is empty. The text is read both as a signature of the rest under a fixed key and as a public key
// under which the rest is the signature of an empty message.

#include "shell/plugins/updater/minisign.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using shell::updater::PublicKey;

// A key made for these tests only; the corpus holds files it signed.
constexpr std::string_view kTestKey = "untrusted comment: minisign public key 655C210FB7127A36\n"
                                      "RWQ2ehK3DyFcZdDV0g5dJDFfem+pGAo+nH+6bqCR4SV57przwr7ECrxu\n";

const PublicKey& test_key() {
  static const PublicKey key = [] {
    const auto parsed = shell::updater::parse_public_key(kTestKey);
    if (!parsed)
      std::abort();
    return *parsed;
  }();
  return key;
}

void check_verify(const PublicKey& key, std::string_view signature, std::string_view message) {
  const auto failure = shell::updater::verify(key, signature, message);
  if (failure) {
    if (failure->empty())
      std::abort();
    return;
  }
  // A signature that holds for this message cannot hold for another one.
  if (!shell::updater::verify(key, signature, std::string(message) + "x"))
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);
  const std::string_view rest =
      nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);

  check_verify(test_key(), text, rest);
  if (const auto key = shell::updater::parse_public_key(text))
    check_verify(*key, rest, {});
  return 0;
}
