#include "download/download_state.h"

#include <algorithm>
#include <utility>

namespace movra::download {

bool DownloadState::insert(std::uint64_t id, shell::CancelToken token) {
  std::lock_guard lock(mutex_);
  return active_tokens_.emplace(id, Entry{std::move(token), {}}).second;
}

std::optional<shell::CancelToken> DownloadState::find(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  const auto found = active_tokens_.find(id);
  if (found == active_tokens_.end())
    return std::nullopt;
  return found->second.token;
}

void DownloadState::remove(std::uint64_t id, const shell::CancelToken& token) {
  {
    std::lock_guard lock(mutex_);
    const auto found = active_tokens_.find(id);
    if (found == active_tokens_.end() || !found->second.token.same_as(token))
      return;
    active_tokens_.erase(found);
  }
  removed_.notify_all();
}

bool DownloadState::claim_part(std::uint64_t id, const std::string& part_key) {
  std::lock_guard lock(mutex_);
  const bool taken = std::any_of(active_tokens_.begin(), active_tokens_.end(), [&](const auto& e) {
    return e.first != id && e.second.part_key == part_key;
  });
  if (taken)
    return false;
  if (const auto own = active_tokens_.find(id); own != active_tokens_.end())
    own->second.part_key = part_key;
  return true;
}

bool DownloadState::part_in_use(const std::string& part_key,
                                const shell::CancelToken* except) const {
  std::lock_guard lock(mutex_);
  return std::any_of(active_tokens_.begin(), active_tokens_.end(), [&](const auto& e) {
    const bool excluded = except != nullptr && e.second.token.same_as(*except);
    return !excluded && e.second.part_key == part_key;
  });
}

bool DownloadState::wait_removed(std::uint64_t id, const shell::CancelToken& token,
                                 std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return removed_.wait_for(lock, timeout, [&] {
    const auto found = active_tokens_.find(id);
    return found == active_tokens_.end() || !found->second.token.same_as(token);
  });
}

} // namespace movra::download
