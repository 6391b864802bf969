#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace movra::download {

struct Completed {};

// The token was cancelled; `loaded` is what the part file holds at the stop.
struct Stopped {
  std::uint64_t loaded = 0;
};

struct Failed {
  std::string message;
};

using Outcome = std::variant<Completed, Stopped, Failed>;

} // namespace movra::download
