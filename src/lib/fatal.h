#pragma once

#include <source_location>
#include <string_view>

namespace movra {

// Exit code of every fatal start-up failure and of an escaped exception.
inline constexpr int kFatalExitCode = 101;

// Writes "thread '<name>' panicked at <file>:<line>:<column>:" and `message` to standard error,
// then ends the process with kFatalExitCode without unwinding.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// Makes an exception that escapes any thread end the process like fatal().
void install_terminate_handler();

} // namespace movra
