#pragma once

#include "catalog.h"

#include "json/instantiated_json.h"

#include <string_view>

namespace movra::sim {

// How the simulator writes its records: as the service usually does, or in the odd but valid forms
// that some of its answers take.
enum class RecordSpelling { usual, odd };

// The odd forms: numbers as numeric text, flags as 1 or "false", a picture id that is no number,
// files without a quality. Each form goes to one recording, in the catalog's order of recordings
// (the first gets its id as text), or to one channel; the rest are written as usual. Every record
// stays one that a client reading the service's rules can show, and every recording one that it
// can download.
nlohmann::ordered_json odd_broadcast_json(const Broadcast& broadcast, const Catalog& catalog,
                                          std::string_view origin);
nlohmann::ordered_json odd_channel_json(const Channel& channel, const Catalog& catalog,
                                        std::string_view origin);

} // namespace movra::sim
