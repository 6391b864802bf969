/*
 * Defines, with an empty prefix, the instantiations that the header declares extern.
 */
#include "json/instantiated_json.h"

MOVRA_JSON_INSTANTIATIONS(, nlohmann::basic_json<nlohmann::ordered_map>)
MOVRA_JSON_INSTANTIATIONS(, nlohmann::basic_json<>)
