#pragma once

#include <span>
#include <string>

namespace shell::embed {

// The CSP hash source that allows exactly these script bytes: "'sha256-<base64>'".
std::string csp_script_hash(std::span<const unsigned char> script);

} // namespace shell::embed
