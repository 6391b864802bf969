#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace movra::sim {

// Which broadcasts the demo account still keeps in its archive; deletions last until a reset.
class Archive {
public:
  explicit Archive(std::vector<std::uint64_t> ids);

  std::vector<std::uint64_t> ids() const;
  bool contains(std::uint64_t id) const;
  // False when the id was not (or no longer) in the archive.
  bool remove(std::uint64_t id);
  void reset();

private:
  const std::vector<std::uint64_t> initial_;
  mutable std::mutex mutex_;
  std::vector<std::uint64_t> ids_;
};

} // namespace movra::sim
