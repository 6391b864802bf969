#pragma once

#include "json/instantiated_json.h"

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace movra::sim {

struct LoggedRequest {
  std::string method;
  std::string path;
  std::string query;                          // "fdl=true", without the "?"
  std::map<std::string, std::string> headers; // names in lower case
  int status = 0;
};

// What the service was asked and what it answered, so tests can check what the program sent.
class RequestLog {
public:
  void add(LoggedRequest request);
  nlohmann::json to_json() const;
  void clear();

private:
  // A long demo keeps only the most recent requests.
  static constexpr std::size_t kLimit = 10'000;
  mutable std::mutex mutex_;
  std::deque<LoggedRequest> requests_;
};

} // namespace movra::sim
