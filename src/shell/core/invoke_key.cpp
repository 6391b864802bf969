#include "shell/core/invoke_key.h"

#include <random>

namespace shell {

std::string make_invoke_key() {
  std::random_device source; // the OS entropy source on every platform we build for
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (int i = 0; i < 8; ++i) {
    auto word = source();
    for (int nibble = 0; nibble < 8; ++nibble, word >>= 4)
      key += kHex[word & 0xF];
  }
  return key;
}

bool is_invoke_key(std::string_view sent, std::string_view key) {
  if (sent.size() != key.size())
    return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < key.size(); ++i)
    difference |= static_cast<unsigned char>(sent[i] ^ key[i]);
  return difference == 0;
}

} // namespace shell
