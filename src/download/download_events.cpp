#include "download/download_events.h"

#include <cmath>
#include <type_traits>

namespace movra::download {

shell::Json progress_json(const ProgressPayload& progress) {
  shell::Json json = shell::Json::object();
  json["id"] = progress.id;
  json["loaded"] = progress.loaded;
  json["total"] = progress.total;
  json["speed"] = std::isfinite(progress.speed) ? shell::Json(progress.speed) : shell::Json();
  json["eta"] = progress.eta;
  return json;
}

void emit_progress(const EmitFn& emit, const ProgressPayload& progress) {
  try {
    emit("download:progress", progress_json(progress));
  } catch (...) {
    // The page may be gone; the transfer goes on regardless.
  }
}

FinalEvent final_event(std::uint64_t id, const std::string& path, const Outcome& outcome) {
  return std::visit(
      [&](const auto& result) -> FinalEvent {
        using Result = std::decay_t<decltype(result)>;
        shell::Json json = shell::Json::object();
        json["id"] = id;
        if constexpr (std::is_same_v<Result, Completed>) {
          json["path"] = path;
          return {"download:complete", std::move(json)};
        } else if constexpr (std::is_same_v<Result, Stopped>) {
          json["loaded"] = result.loaded;
          return {"download:paused", std::move(json)};
        } else {
          json["message"] = result.message;
          return {"download:error", std::move(json)};
        }
      },
      outcome);
}

} // namespace movra::download
