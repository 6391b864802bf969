#pragma once

#include "shell/core/invoke.h"
#include "shell/plugins/http/body_stream.h"
#include "shell/plugins/http/cookie_jar.h"
#include "shell/runtime/cancel_token.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shell::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct FetchRequest {
  std::string method;
  std::string url; // canonical, inside the scope
  Headers headers;
  std::optional<std::string> body;
};

struct ResponseHead {
  long status = 0;
  std::string status_text;
  std::string url;
  Headers headers;
};

struct ExchangeCallbacks {
  // Called once, before the first body byte reaches `body`.
  std::function<void(ResponseHead)> head;
  // Called instead of `head` when no response arrives.
  std::function<void(std::string)> failed;
};

// Performs one request on the calling thread: follows up to 10 redirects as long as each target
// lies inside `scope`, then streams the final body into `body` until its end, a failure or a
// cancel.
void run_exchange(FetchRequest request, const Scope& scope, CookieJar& jar,
                  const CancelToken& token, const ExchangeCallbacks& callbacks, BodyStream& body);

} // namespace shell::http
