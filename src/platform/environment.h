#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace movra::platform {

// The variable's value as UTF-8, or nullopt when it is unset. On Windows the value is read as
// UTF-16 and a value that is not valid Unicode (an unpaired surrogate) counts as unset; elsewhere
// the bytes are passed on as the system holds them.
std::optional<std::string> environment_variable(const std::string& name);

} // namespace movra::platform
