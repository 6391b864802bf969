#pragma once

#include "shell/core/json.h"

#include <string>

namespace shell {

// JSON text for the page. Texts may hold bytes that are not UTF-8 (libcurl's error text can carry
// a host name a server chose); they become U+FFFD here, because a throw on the main loop, where
// this runs, would end the process. `ascii_only` escapes everything else too, which a script
// needs so that U+2028/U+2029 cannot end one of its lines.
std::string page_json(const Json& value, bool ascii_only = false);

// What a page call's Promise receives: {"ok": true, "value": result} or {"ok": false, "value":
// error text}.
std::string reply_text(bool ok, const Json& value);

} // namespace shell
