#include "download/download_commands.h"

#include <utility>

namespace movra::download {

// Kept apart from the other commands so that code driving transfers without an application
// does not pull the application in.
void start_download(shell::AppHandle app, DownloadState& state, std::uint64_t id, std::string url,
                    std::string path) {
  EmitFn emit = [app](std::string event, shell::Json payload) {
    app.emit(std::move(event), std::move(payload));
  };
  start_download(app.runtime(), std::move(emit), state, id, std::move(url), std::move(path));
}

} // namespace movra::download
