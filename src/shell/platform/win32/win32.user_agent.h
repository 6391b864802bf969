#pragma once

#include <string>

namespace shell::win32 {

// The web view's own user agent, which the page reads to take its Windows branches; it names
// Windows already, and gets " Windows" added should a runtime ever leave it out.
std::string user_agent_for_page(const std::string& runtime_agent);

} // namespace shell::win32
