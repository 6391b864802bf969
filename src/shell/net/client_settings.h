#pragma once

#include <curl/curl.h>

#include <string>

namespace shell::net {

// What every connection of the program shares: servers are verified against the built-in root set
// alone (never the system's store, no online revocation check), and the proxy is the system's.
// `url` is the address the handle will fetch; its proxy is chosen for it. The first error of
// libcurl, CURLE_OK when all is set.
CURLcode apply_client_settings(CURL* easy, const std::string& url);

} // namespace shell::net
