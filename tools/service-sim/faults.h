#pragma once

#include "json/instantiated_json.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace movra::sim {

// How recording files misbehave; everything off by default.
struct FileFaults {
  std::uint64_t rate = 0;                  // bytes per second; 0 sends as fast as possible
  std::optional<std::uint64_t> drop_after; // body bytes after which the connection is closed
  bool ignore_range = false;               // a resumed request gets 200 and the whole file
  bool chunked = false;                    // no Content-Length
};

struct Faults {
  FileFaults files;
  std::optional<int> api_status; // every API request is answered with this status
};

// Every key is optional; an unknown key or a value of the wrong type throws, so a mistyped
// switch in a test fails loudly instead of being ignored.
Faults faults_from_json(const nlohmann::json& value);
nlohmann::json faults_to_json(const Faults& faults);

// The switches as the request handlers see them, set through the control endpoints.
class FaultSwitches {
public:
  Faults current() const;
  void set(Faults faults);

private:
  mutable std::mutex mutex_;
  Faults faults_;
};

} // namespace movra::sim
