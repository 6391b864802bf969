#pragma once

#include "service_state.h"

#include <httplib.h>

namespace movra::sim {

// The service's JSON API under /app_api/v1, as the program's page calls it.
void add_api_routes(httplib::Server& server, ServiceState& state);

} // namespace movra::sim
