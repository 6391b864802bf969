#pragma once

#include "shell/runtime/cancel_token.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace movra::download {

// Which download ids have a transfer in progress, each with the token that stops it and the part
// file it writes. The lock is held for one lookup, insert or remove only, never across a wait.
class DownloadState {
public:
  // Registers `token` under `id`; false when the id is already active.
  bool insert(std::uint64_t id, shell::CancelToken token);

  std::optional<shell::CancelToken> find(std::uint64_t id) const;

  // Removes the entry of `id` if it still holds `token`.
  void remove(std::uint64_t id, const shell::CancelToken& token);

  // Records that the transfer of `id` writes `part_key`; false when another active transfer
  // already writes it. An id that is not registered claims nothing and is not refused.
  bool claim_part(std::uint64_t id, const std::string& part_key);

  // True when an active transfer other than the one of `except` writes `part_key`.
  bool part_in_use(const std::string& part_key, const shell::CancelToken* except) const;

  // Waits until `id` no longer holds `token`, or until `timeout`; true when it is gone. The lock
  // is released while waiting.
  bool wait_removed(std::uint64_t id, const shell::CancelToken& token,
                    std::chrono::milliseconds timeout) const;

private:
  struct Entry {
    shell::CancelToken token;
    std::string part_key;
  };

  mutable std::mutex mutex_;
  mutable std::condition_variable removed_;
  std::unordered_map<std::uint64_t, Entry> active_tokens_;
};

} // namespace movra::download
