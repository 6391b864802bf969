/*
 * Keeps the archived ids behind one mutex so that concurrent calls each see a consistent list, and
 * keeps the starting list so that reset can restore it.
 */
#include "archive.h"

#include <algorithm>

namespace movra::sim {

// initial_ is declared before ids_, so initial_ is already filled when ids_ copies it.
Archive::Archive(std::vector<std::uint64_t> ids) : initial_(std::move(ids)), ids_(initial_) {}

std::vector<std::uint64_t> Archive::ids() const {
  std::lock_guard lock(mutex_);
  return ids_;
}

bool Archive::contains(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

bool Archive::remove(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  // Erases every copy of the id.
  return std::erase(ids_, id) > 0;
}

void Archive::reset() {
  std::lock_guard lock(mutex_);
  ids_ = initial_;
}

} // namespace movra::sim
