#pragma once

#include "service_state.h"

#include <httplib.h>

namespace movra::sim {

// Broadcast pictures, channel pictures and channel logos, at the URLs the records list.
void add_picture_routes(httplib::Server& server, ServiceState& state);

} // namespace movra::sim
