#include "script_hash.h"

#include <sodium.h>

#include <array>

namespace shell::embed {

// Takes the SHA-256 of the bytes and encodes it in standard padded Base64, so the 32-byte digest
// becomes 44 characters. The buffer size includes the terminating zero that std::string reads up
// to.
std::string csp_script_hash(std::span<const unsigned char> script) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), script.data(), script.size());
  std::array<char,
             sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)>
      encoded{};
  sodium_bin2base64(encoded.data(), encoded.size(), digest.data(), digest.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(encoded.data()) + "'";
}

} // namespace shell::embed
