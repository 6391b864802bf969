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

} // namespace shell
