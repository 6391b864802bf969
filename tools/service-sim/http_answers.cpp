/*
 * Writes answers in the service's JSON form and reads numeric ids out of URL paths. send_errors
 * puts its one message into a one-element "errors" list and sends it through send_json.
 */
#include "http_answers.h"

#include <charconv>

namespace movra::sim {

void send_json(httplib::Response& response, int status, const nlohmann::ordered_json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json; charset=utf-8");
}

void send_errors(httplib::Response& response, int status, const std::string& message) {
  send_json(response, status, {{"errors", {message}}});
}

std::optional<std::uint64_t> path_id(const std::string& text) {
  std::uint64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // Refuses empty text, trailing characters and values too large for 64 bits: "12a" fails the end
  // check, and a 30-digit number gives result_out_of_range.
  if (error != std::errc{} || end != text.data() + text.size())
    return std::nullopt;
  return id;
}

} // namespace movra::sim
