#pragma once

#include <string>
#include <string_view>

namespace movra::platform {

// The command line from which CommandLineToArgvW gives back exactly {program, argument}: the
// program in plain quotes, the argument quoted only when it is empty or holds blanks or quotes.
// Plain text work, so it builds and is tested on every system.
std::string quote_windows_argument(std::string_view argument);
std::string windows_command_line(std::string_view program, std::string_view argument);

} // namespace movra::platform
