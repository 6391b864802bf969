/*
 * Holds the latest requests in a mutex-guarded queue: add drops the oldest once the cap is
 * reached, to_json lists them oldest first, and clear empties it.
 */
#include "request_log.h"

namespace movra::sim {

void RequestLog::add(LoggedRequest request) {
  std::lock_guard lock(mutex_);
  // Testing for equality is enough because the size never passes kLimit, so at 10'000 entries one
  // goes out before the new one comes in.
  if (requests_.size() == kLimit)
    requests_.pop_front();
  requests_.push_back(std::move(request));
}

nlohmann::json RequestLog::to_json() const {
  std::lock_guard lock(mutex_);
  nlohmann::json list = nlohmann::json::array();
  for (const LoggedRequest& request : requests_)
    list.push_back({{"method", request.method},
                    {"path", request.path},
                    {"query", request.query},
                    {"headers", request.headers},
                    {"status", request.status}});
  return list;
}

void RequestLog::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

} // namespace movra::sim
