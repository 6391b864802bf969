#pragma once

#include <string>
#include <string_view>

namespace movra::download {

// The standard reason phrase of `code`, or "<unknown status code>".
std::string_view reason_phrase(long code);

// "HTTP 404 Not Found": how a status outside 200-299 fails a transfer.
std::string http_failure_text(long code);

} // namespace movra::download
