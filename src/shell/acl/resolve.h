#pragma once

#include "shell/core/json.h"

#include <map>
#include <optional>
#include <string>

namespace shell::acl {

// Resolves a capability against the shell's permission definitions into the tables the
// permission check reads:
//   {"allowed": {key: [entry...]}, "denied": {...}, "scopes": {id: {allow, deny}},
//    "global": {namespace: {allow, deny}}}
// with key "plugin:<set>|<command>" and entry {"local", "windows", "webviews", "scope"}.
// "${name}" in scope values is replaced from `variables`; a scope value naming a variable that is
// not given is left out. Throws std::invalid_argument for unknown permissions.
Json resolve_capability(const Json& capability, const Json& definitions,
                        const std::map<std::string, std::string>& variables);

// "https://www.example.com:8443" -> "example.com"; a two-label host stays as it is, so a pattern
// built on it covers that host's subdomains and never a whole public suffix. No value for an IP
// literal or a one-label host.
std::optional<std::string> service_domain(const std::string& origin);

} // namespace shell::acl
