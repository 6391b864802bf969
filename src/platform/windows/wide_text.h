#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace movra::platform {

// UTF-8 to UTF-16 for the system's wide functions; an ill-formed sequence becomes U+FFFD.
std::wstring widen(std::string_view text);

// UTF-16 to UTF-8; nullopt when the text holds an unpaired surrogate.
std::optional<std::string> narrow(std::wstring_view text);

} // namespace movra::platform
