#pragma once

#include "download/outcome.h"
#include "download/progress.h"
#include "shell/core/json.h"

#include <cstdint>
#include <functional>
#include <string>

namespace movra::download {

// Sends one event to the page; bound to the application's emit outside of tests.
using EmitFn = std::function<void(std::string event, shell::Json payload)>;

shell::Json progress_json(const ProgressPayload& progress);

// Emits "download:progress"; a failing emission never affects the transfer.
void emit_progress(const EmitFn& emit, const ProgressPayload& progress);

struct FinalEvent {
  std::string name;
  shell::Json payload;
};

// The one event that ends a transfer: complete, paused or error.
FinalEvent final_event(std::uint64_t id, const std::string& path, const Outcome& outcome);

} // namespace movra::download
