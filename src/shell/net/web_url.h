#pragma once

#include <string>

namespace shell::net {

// True for an absolute http or https URL with a host: the only addresses the program fetches and
// the only ones it hands to the desktop as web addresses.
bool is_web_url(const std::string& url);

} // namespace shell::net
