#pragma once

#include "shell/core/invoke.h"

#include <string_view>

namespace shell::opener {

// Whether a call may open `target` (its URL when `key` is "url", its path when "path") with the
// application `with` (empty: the default handler). An allow entry of the command's scope or of
// the global scope must match the target and name exactly that application (an entry without
// "app" allows only the default handler); a matching deny entry refuses, for every application
// when it names none.
bool may_open(const Scope& scope, const Scope& global_scope, std::string_view key,
              std::string_view target, std::string_view with);

} // namespace shell::opener
