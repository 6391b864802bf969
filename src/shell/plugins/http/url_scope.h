#pragma once

#include "shell/core/invoke.h"

#include <optional>
#include <string>

namespace shell::http {

// The URL exactly as it will be requested: scheme and host in lower case, no credentials, no
// fragment. Nothing when `url` is not an absolute http or https URL, or carries credentials.
// Scopes are matched against this form, so what is checked is what is fetched.
std::optional<std::string> canonical_url(const std::string& url);

// True when `url` (canonical) matches a `url` pattern of the allow list and none of the deny list.
bool scope_allows(const Scope& scope, const std::string& url);

std::string scope_refusal(const std::string& url);

} // namespace shell::http
