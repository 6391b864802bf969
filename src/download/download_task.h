#pragma once

#include "download/download_events.h"
#include "download/download_state.h"
#include "shell/runtime/cancel_token.h"

#include <cstdint>
#include <string>

namespace movra::download {

// The detached body of one started download: runs the transfer, unregisters the id and only then
// tells the page how the transfer ended, so that a start sent in reaction begins a new one.
void download_task(const EmitFn& emit, DownloadState& state, std::uint64_t id,
                   const std::string& url, const std::string& path,
                   const shell::CancelToken& token);

} // namespace movra::download
