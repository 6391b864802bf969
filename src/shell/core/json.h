#pragma once

#include "json/instantiated_json.h"

namespace shell {

// Key order is part of every payload the page reads, so all JSON keeps insertion order.
using Json = nlohmann::ordered_json;

} // namespace shell
