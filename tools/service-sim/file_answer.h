#pragma once

#include "faults.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace movra::sim {

// The head of the answer to a GET of a recording file, and which bytes its body carries.
struct FileAnswer {
  int status = 200;          // 200, 206 or 416
  std::uint64_t first = 0;   // the body's first byte within the file
  std::uint64_t length = 0;  // the body's length
  std::string content_range; // empty when the answer has none
  bool chunked = false;
};

FileAnswer plan_file_answer(std::string_view range_header, std::uint64_t size,
                            const FileFaults& faults);

} // namespace movra::sim
