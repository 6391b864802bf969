#pragma once

#include "json/instantiated_json.h"

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>

namespace movra::sim {

// Answers in the service's form: JSON, and a list of messages under "errors" when refused.
void send_json(httplib::Response& response, int status, const nlohmann::ordered_json& body);
void send_errors(httplib::Response& response, int status, const std::string& message);

// A decimal id from a path; nullopt when it does not fit, so that it matches no record.
std::optional<std::uint64_t> path_id(const std::string& text);

} // namespace movra::sim
