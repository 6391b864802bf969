#pragma once

#include <string>

namespace movra::download {

// True for an absolute http or https URL with a host; nothing else is ever fetched.
bool is_fetchable_url(const std::string& url);

} // namespace movra::download
