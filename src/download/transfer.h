#pragma once

#include "download/outcome.h"
#include "download/progress.h"
#include "shell/net/user_agent.h"
#include "shell/runtime/cancel_token.h"

#include <cstdint>
#include <functional>
#include <string>

namespace movra::download {

inline constexpr const char* kUserAgent = shell::net::kUserAgent;

struct TransferRequest {
  std::uint64_t id = 0;
  std::string url;
  std::string path; // the finished file; the transfer writes path + ".part"
};

using ProgressFn = std::function<void(const ProgressPayload&)>;

// Fetches `request.url` into the part file, resuming from what it holds, and moves it onto the
// target once complete. Blocks until the transfer ends; `token` stops it at any phase.
Outcome run_download(const TransferRequest& request, const shell::CancelToken& token,
                     const ProgressFn& progress);

} // namespace movra::download
