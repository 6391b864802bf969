#include "download/download_task.h"

#include "download/part_file.h"
#include "download/transfer.h"

#include <exception>

namespace movra::download {

namespace {

Outcome claimed_transfer(const EmitFn& emit, DownloadState& state, const TransferRequest& request,
                         const shell::CancelToken& token) {
  if (!state.claim_part(request.id, part_file_key(request.path)))
    return Failed{"Another download is already writing " + part_path(request.path)};
  return run_download(request, token,
                      [&emit](const ProgressPayload& progress) { emit_progress(emit, progress); });
}

// Whatever goes wrong inside a transfer reaches the page as its error, never the process.
Outcome guarded_transfer(const EmitFn& emit, DownloadState& state, const TransferRequest& request,
                         const shell::CancelToken& token) {
  try {
    return claimed_transfer(emit, state, request, token);
  } catch (const std::exception& error) {
    return Failed{error.what()};
  } catch (...) {
    return Failed{"Unexpected failure of the transfer"};
  }
}

} // namespace

void download_task(const EmitFn& emit, DownloadState& state, std::uint64_t id,
                   const std::string& url, const std::string& path,
                   const shell::CancelToken& token) {
  const Outcome outcome = guarded_transfer(emit, state, TransferRequest{id, url, path}, token);
  state.remove(id, token);
  try {
    FinalEvent event = final_event(id, path, outcome);
    emit(std::move(event.name), std::move(event.payload));
  } catch (...) {
    // Nobody is left to tell; the registry is already clean.
  }
}

} // namespace movra::download
