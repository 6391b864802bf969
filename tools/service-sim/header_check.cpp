/*
 * Screens API requests by their headers: check_request first checks that the caller is the known
 * client, then checks its session. Each check returns the first Refusal it finds, carrying a
 * status and a German message, or nullopt to let the request through. The order of the checks
 * decides which message a request with several faults gets.
 */
#include "header_check.h"

#include <algorithm>

namespace movra::sim {

namespace {

constexpr std::string_view kJson = "application/json";
constexpr std::string_view kTokenPrefix = "Token token=";
constexpr std::string_view kClientName = "MOVRADownloader/";

// "application/json; charset=utf-8" names JSON as well as the bare type does.
bool is_json_type(std::string_view value) {
  // Only the parameters after ';' are dropped, and the type must match exactly. So
  // "Application/JSON", or a space before the ';', is refused.
  const std::string_view type = value.substr(0, value.find(';'));
  return type == kJson;
}

bool accepts_json(std::string_view accept) {
  while (!accept.empty()) {
    const auto comma = accept.find(',');
    std::string_view item = accept.substr(0, comma);
    item.remove_prefix(std::min(item.find_first_not_of(' '), item.size()));
    if (is_json_type(item))
      return true;
    accept = comma == std::string_view::npos ? "" : accept.substr(comma + 1);
  }
  return false;
}

bool is_token_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

std::optional<Refusal> check_client(const ClientHeaders& headers, std::string_view api_key) {
  // A wrong key wins over every other fault, so a request with a bad key and no Accept gets 401.
  if (headers.api_key != api_key)
    return Refusal{401, "Ungültiger API-Schlüssel."};
  if (!accepts_json(headers.accept))
    return Refusal{400, "Die Anfrage muss JSON als Antwort annehmen (Accept: application/json)."};
  if (!is_json_type(headers.content_type))
    return Refusal{400, "Die Anfrage muss als JSON gekennzeichnet sein (Content-Type: "
                        "application/json)."};
  if (!headers.user_agent.starts_with(kClientName))
    return Refusal{400, "Unbekanntes Programm. Bitte verwenden Sie den Movra Downloader."};
  return std::nullopt;
}

std::optional<Refusal> check_session(std::string_view authorization, Access access,
                                     const Sessions& sessions) {
  // Sign-in requests skip the session check entirely. On routes open to anyone, a missing header
  // passes, but a header that is present must still name an open session.
  if (access == Access::signing_in)
    return std::nullopt;
  if (authorization.empty()) {
    if (access == Access::anyone)
      return std::nullopt;
    return Refusal{401, "Bitte melden Sie sich an."};
  }
  const auto token = session_token(authorization);
  if (!token || !sessions.is_open(*token))
    return Refusal{401, "Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an."};
  return std::nullopt;
}

} // namespace

std::optional<std::string_view> session_token(std::string_view authorization) {
  // "Token token=abc_1" yields "abc_1". A quoted token, a space after '=' or an empty token yields
  // nullopt.
  if (!authorization.starts_with(kTokenPrefix))
    return std::nullopt;
  const std::string_view token = authorization.substr(kTokenPrefix.size());
  if (token.empty() || !std::all_of(token.begin(), token.end(), is_token_character))
    return std::nullopt;
  return token;
}

std::optional<Refusal> check_request(const ClientHeaders& headers, std::string_view api_key,
                                     Access access, const Sessions& sessions) {
  if (auto refusal = check_client(headers, api_key))
    return refusal;
  return check_session(headers.authorization, access, sessions);
}

} // namespace movra::sim
