/*
 * Decides the status, the Content-Range and the body slice of a recording GET from the Range
 * header, the file size and the fault switches.
 */
#include "file_answer.h"

#include "byte_range.h"

namespace movra::sim {

FileAnswer plan_file_answer(std::string_view range_header, std::uint64_t size,
                            const FileFaults& faults) {
  // With ignore_range set, the Range header is never read.
  const RangeAsk ask = faults.ignore_range ? RangeAsk{} : read_range(range_header, size);
  const std::string total = "/" + std::to_string(size);
  switch (ask.kind) {
  case RangeAsk::Kind::unsatisfiable:
    return {416, 0, 0, "bytes *" + total, false};
  case RangeAsk::Kind::part:
    // For example, size 1000 and a range of bytes 200–499 give 206, first 200, length 300 and
    // "bytes 200-499/1000".
    return {206, ask.first, ask.last - ask.first + 1,
            "bytes " + std::to_string(ask.first) + "-" + std::to_string(ask.last) + total,
            faults.chunked};
  case RangeAsk::Kind::whole:
    break;
  }
  return {200, 0, size, "", faults.chunked};
}

} // namespace movra::sim
