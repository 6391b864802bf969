#pragma once

#include "catalog.h"

#include "json/instantiated_json.h"

#include <string_view>

namespace movra::sim {

// The service's JSON for its records, with every URL on `origin` (the simulator's own).
nlohmann::ordered_json broadcast_json(const Broadcast& broadcast, const Catalog& catalog,
                                      std::string_view origin);
nlohmann::ordered_json channel_json(const Channel& channel, std::string_view origin);

} // namespace movra::sim
