#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell::updater {

// An Ed25519 public key in minisign's format.
struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Reads the two-line public key text ("untrusted comment: ..." and the base64 key line), or
// the base64 of that text as the configuration carries it. Nothing when malformed.
std::optional<PublicKey> parse_public_key(std::string_view text);

// Checks `message` against a signature file's text (or its base64): the key id must be the
// key's, the signature must verify (over the BLAKE2b-512 hash of the message for the "ED"
// algorithm, over the message itself for the legacy "Ed"), and so must the global signature
// over the trusted comment. Nothing on success, else why not.
std::optional<std::string> verify(const PublicKey& key, std::string_view signature_text,
                                  std::string_view message);

} // namespace shell::updater
