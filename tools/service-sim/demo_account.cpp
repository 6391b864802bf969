/*
 * Recognises the demo credentials. The four-iterator std::equal compares letters
 * case-insensitively and also fails when the lengths differ. The password must match byte for
 * byte.
 */
#include "demo_account.h"

#include <algorithm>
#include <cctype>

namespace movra::sim {

bool is_demo_account(std::string_view email, std::string_view password) {
  const auto same_letter = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  return std::equal(email.begin(), email.end(), kDemoEmail.begin(), kDemoEmail.end(),
                    same_letter) &&
         password == kDemoPassword;
}

} // namespace movra::sim
