#pragma once

#include "faults.h"

#include <httplib.h>

#include <atomic>
#include <cstdint>

namespace movra::sim {

// One answer's body: `length` bytes of a recording from its byte `first` on, sent at the pace
// and with the breaks that the faults ask for.
class RecordingBody {
public:
  RecordingBody(std::uint64_t seed, std::uint64_t first, std::uint64_t length, FileFaults faults,
                const std::atomic<bool>& stopping);

  bool finished(std::uint64_t sent) const { return sent >= length_; }
  // Sends the next piece after `sent` bytes of the body; false closes the connection.
  bool send_next(std::uint64_t sent, httplib::DataSink& sink) const;

private:
  std::uint64_t piece_after(std::uint64_t sent) const;
  void pace(std::uint64_t bytes) const;

  std::uint64_t seed_;
  std::uint64_t first_;
  std::uint64_t length_;
  FileFaults faults_;
  const std::atomic<bool>* stopping_;
};

} // namespace movra::sim
