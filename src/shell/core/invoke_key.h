#pragma once

#include <string>
#include <string_view>

namespace shell {

// 32 random bytes as hex, fresh for every process.
std::string make_invoke_key();

// Whether `sent` is `key`. Every call is answered, so the time the comparison takes must not
// depend on how many leading characters a guess got right.
bool is_invoke_key(std::string_view sent, std::string_view key);

} // namespace shell
