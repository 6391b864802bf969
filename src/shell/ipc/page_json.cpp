#include "shell/ipc/page_json.h"

namespace shell {

std::string page_json(const Json& value, bool ascii_only) {
  return value.dump(-1, ' ', ascii_only, Json::error_handler_t::replace);
}

std::string reply_text(bool ok, const Json& value) {
  return page_json(Json{{"ok", ok}, {"value", value}});
}

} // namespace shell
