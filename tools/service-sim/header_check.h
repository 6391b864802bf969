#pragma once

#include "sessions.h"

#include <optional>
#include <string>
#include <string_view>

namespace movra::sim {

// The request headers the service looks at; an absent header is the empty text.
struct ClientHeaders {
  std::string api_key;
  std::string accept;
  std::string content_type;
  std::string user_agent;
  std::string authorization;
};

// Why the service turns a request away: the status and the message it sends in `errors`.
struct Refusal {
  int status;
  std::string message;
};

// Who may make a request: the sign-in does not look at a session, the channel list is public but
// refuses a session that is no longer valid, everything else needs one.
enum class Access { signing_in, anyone, signed_in };

// The checks every API request passes before it is served, in the order the service makes them:
// the client key, the JSON headers, the client's name, then the session.
std::optional<Refusal> check_request(const ClientHeaders& headers, std::string_view api_key,
                                     Access access, const Sessions& sessions);

// The token of an "Authorization: Token token=..." header; nullopt when the header has another
// form.
std::optional<std::string_view> session_token(std::string_view authorization);

} // namespace movra::sim
