#pragma once

#include "catalog.h"
#include "qualities.h"

#include <cstdint>
#include <string>

namespace movra::sim {

// Where a broadcast's recording in one quality is served, under which name, and how large it is.
std::string recording_file_name(const Broadcast& broadcast, const Quality& quality);
std::string recording_path(const Broadcast& broadcast, const Quality& quality);
std::uint64_t recording_size(const Broadcast& broadcast, const Quality& quality);

} // namespace movra::sim
