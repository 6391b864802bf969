#pragma once

#include <string>
#include <vector>

namespace movra::platform {

// The process's command-line arguments after the program's name. On Windows they are taken from
// the system's UTF-16 command line and converted to UTF-8 instead of going through the ANSI code
// page; elsewhere they are `argv` as it is.
std::vector<std::string> program_arguments(int argc, char** argv);

} // namespace movra::platform
