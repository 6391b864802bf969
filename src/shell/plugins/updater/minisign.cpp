#include "shell/plugins/updater/minisign.h"

#include "shell/net/base64.h"

#include <sodium.h>

#include <vector>

namespace shell::updater {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    result.push_back(line);
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return result;
}

// The configuration and manifests carry these texts base64-encoded; the files themselves don't.
std::string unwrap(std::string_view text) {
  if (text.starts_with(kUntrusted))
    return std::string(text);
  const auto decoded = net::base64_decode(text);
  return decoded ? *decoded : std::string(text);
}

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

} // namespace

std::optional<PublicKey> parse_public_key(std::string_view text) {
  const std::string plain = unwrap(text);
  const auto parts = lines(plain);
  if (parts.size() < 2 || !parts[0].starts_with(kUntrusted))
    return std::nullopt;
  const auto bytes = net::base64_decode(parts[1]);
  if (!bytes || bytes->size() != 42 || bytes->compare(0, 2, "Ed") != 0)
    return std::nullopt;
  PublicKey key;
  std::copy(bytes->begin() + 2, bytes->begin() + 10, key.key_id.begin());
  std::copy(bytes->begin() + 10, bytes->end(), key.key.begin());
  return key;
}

std::optional<std::string> verify(const PublicKey& key, std::string_view signature_text,
                                  std::string_view message) {
  if (!sodium_ready())
    return "the signature library failed to start";
  const std::string plain = unwrap(signature_text);
  const auto parts = lines(plain);
  if (parts.size() < 4 || !parts[0].starts_with(kUntrusted) || !parts[2].starts_with(kTrusted))
    return "malformed update signature";
  const auto signature = net::base64_decode(parts[1]);
  const auto global = net::base64_decode(parts[3]);
  if (!signature || signature->size() != 74 || !global || global->size() != 64)
    return "malformed update signature";
  const std::string algorithm = signature->substr(0, 2);
  if (algorithm != "ED" && algorithm != "Ed")
    return "unsupported signature algorithm";
  if (!std::equal(key.key_id.begin(), key.key_id.end(), signature->begin() + 2,
                  [](std::uint8_t id, char byte) { return id == static_cast<std::uint8_t>(byte); }))
    return "the update was signed with another key";

  const auto* sig = reinterpret_cast<const unsigned char*>(signature->data() + 10);
  std::string signed_bytes(message);
  if (algorithm == "ED") {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       nullptr, 0);
    signed_bytes.assign(reinterpret_cast<const char*>(hash.data()), hash.size());
  }
  if (crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(signed_bytes.data()),
                                  signed_bytes.size(), key.key.data()) != 0)
    return "the update's signature does not match";

  // The global signature binds the trusted comment to this very signature.
  std::string comment_signed(signature->substr(10, 64));
  comment_signed += parts[2].substr(kTrusted.size());
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(comment_signed.data()),
                                  comment_signed.size(), key.key.data()) != 0)
    return "the update's trusted comment signature does not match";
  return std::nullopt;
}

} // namespace shell::updater
