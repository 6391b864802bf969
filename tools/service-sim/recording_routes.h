#pragma once

#include "service_state.h"

#include <httplib.h>

namespace movra::sim {

// The recording files that the broadcasts' `files` point to, with ranges and faults.
void add_recording_routes(httplib::Server& server, ServiceState& state);

} // namespace movra::sim
