#pragma once

#include <string>

namespace shell {

// 32 random bytes as hex, fresh for every process.
std::string make_invoke_key();

} // namespace shell
