#pragma once

#include "shell/core/invoke.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace movra {

// Argument readers of the program's own commands. On a missing or ill-typed argument each one
// rejects the call with a text naming the command and the key, and answers nullopt.

// A download id: a JSON integer from 0 to 2^64-1, written without fraction or exponent.
std::optional<std::uint64_t> read_id(const shell::Invoke& invoke, std::string_view key = "id");

std::optional<std::string> read_string(const shell::Invoke& invoke, std::string_view key);

// A file path. The system reads a path only up to its first NUL, so a path holding one would
// name another file than the text the page sent; it is refused.
std::optional<std::string> read_path(const shell::Invoke& invoke, std::string_view key = "path");

// Managed state; the page never sends it, so only a missing registration can fail.
template <class T> T* read_state(const shell::Invoke& invoke) {
  T* state = invoke.app.state<T>();
  if (!state)
    invoke.responder.reject("state not managed for field `state` on command `" + invoke.command +
                            "`");
  return state;
}

} // namespace movra
