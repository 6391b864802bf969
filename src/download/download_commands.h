#pragma once

#include "download/download_events.h"
#include "download/download_state.h"
#include "shell/core/app_handle.h"
#include "shell/runtime/runtime.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace movra::download {

// How long cancel_download waits for its transfer to end before it deletes the part file anyway.
inline constexpr std::chrono::milliseconds kCancelMinimumWait{200};
inline constexpr std::chrono::milliseconds kCancelEndBound{5000};

// Registers and spawns the transfer unless `id` is active; returns at once.
void start_download(shell::AppHandle app, DownloadState& state, std::uint64_t id, std::string url,
                    std::string path);
void start_download(shell::Runtime& runtime, EmitFn emit, DownloadState& state, std::uint64_t id,
                    std::string url, std::string path);

void pause_download(DownloadState& state, std::uint64_t id);

// Runs on the runtime (blocking is fine): cancel, wait, delete the part file.
void cancel_download(DownloadState& state, std::uint64_t id, const std::string& path);

std::uint64_t partial_size(const std::string& path);

} // namespace movra::download
