#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace movra::sim {

// Session tokens handed out at sign-in. They follow a fixed sequence, so a run can be replayed.
class Sessions {
public:
  std::string open();
  bool is_open(std::string_view token) const;
  // Every token handed out so far stops working, as when the service ends sessions on its side.
  void expire_all();

private:
  mutable std::mutex mutex_;
  std::uint64_t issued_ = 0;
  std::set<std::string, std::less<>> open_;
};

} // namespace movra::sim
