#pragma once

#include "service_state.h"

#include <httplib.h>

namespace movra::sim {

// The update endpoint: "nothing new" (204) unless a test or the demo has offered an update.
void add_update_routes(httplib::Server& server, ServiceState& state);

} // namespace movra::sim
