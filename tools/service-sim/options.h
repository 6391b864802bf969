#pragma once

#include "odd_records.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace movra::sim {

struct Options {
  int port = 0;              // 0: any free port
  std::string public_origin; // in the addresses it hands out; empty: its own
  std::string api_key = "MovraDownloaderClientKey";
  std::optional<std::chrono::sys_days> today; // the day the data set is laid out around
  RecordSpelling spelling = RecordSpelling::usual;
  bool help = false;
};

// Throws std::invalid_argument naming the argument that is wrong.
Options parse_options(std::span<const std::string_view> arguments);
std::string usage();

} // namespace movra::sim
