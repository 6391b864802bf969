#include "download/download_commands.h"

#include "download/download_task.h"
#include "download/part_file.h"

#include <thread>
#include <utility>

namespace movra::download {

void start_download(shell::Runtime& runtime, EmitFn emit, DownloadState& state, std::uint64_t id,
                    std::string url, std::string path) {
  const shell::CancelToken token;
  if (!state.insert(id, token))
    return;
  runtime.spawn([emit = std::move(emit), &state, id, url = std::move(url), path = std::move(path),
                 token] { download_task(emit, state, id, url, path, token); });
}

void pause_download(DownloadState& state, std::uint64_t id) {
  if (const auto token = state.find(id))
    token->cancel();
}

void cancel_download(DownloadState& state, std::uint64_t id, const std::string& path) {
  const auto token = state.find(id);
  if (token) {
    const auto deadline = std::chrono::steady_clock::now() + kCancelMinimumWait;
    token->cancel();
    // A transfer still writing could otherwise put bytes back into the file right after it goes.
    state.wait_removed(id, *token, kCancelEndBound);
    std::this_thread::sleep_until(deadline);
  }
  if (state.part_in_use(part_file_key(path), token ? &*token : nullptr))
    return;
  remove_part_file(part_path(path));
}

std::uint64_t partial_size(const std::string& path) {
  return regular_file_size(part_path(path));
}

} // namespace movra::download
