#pragma once

#include "service_state.h"

#include <httplib.h>

namespace movra::sim {

// Switches for tests under /_sim/: end sessions, set faults, offer an update, read or clear the
// request log, reset everything. They need none of the API's headers.
void add_control_routes(httplib::Server& server, ServiceState& state);

} // namespace movra::sim
