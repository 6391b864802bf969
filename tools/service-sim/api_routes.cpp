/*
 * Registers the simulated service's JSON API on an httplib server and serves each route from the
 * shared ServiceState. Every route is wrapped by guarded. guarded first answers with any fault
 * status that the state currently injects, then runs check_request on the request headers for the
 * route's access level, and only then calls the handler. Records are written in the normal or odd
 * spelling that the state selects. The handlers keep references to state, so state must outlive
 * the server.
 */
#include "api_routes.h"

#include "catalog_json.h"
#include "demo_account.h"
#include "header_check.h"
#include "http_answers.h"
#include "odd_records.h"

namespace movra::sim {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::ordered_json;

// Both overloads read state.spelling on every call, so the spelling in force when a response is
// built is the one used.
ordered_json record_json(const ServiceState& state, const Broadcast& broadcast) {
  return state.spelling == RecordSpelling::odd
             ? odd_broadcast_json(broadcast, state.catalog, state.origin)
             : broadcast_json(broadcast, state.catalog, state.origin);
}

ordered_json record_json(const ServiceState& state, const Channel& channel) {
  return state.spelling == RecordSpelling::odd
             ? odd_channel_json(channel, state.catalog, state.origin)
             : channel_json(channel, state.origin);
}

ClientHeaders client_headers(const Request& request) {
  return {
      request.get_header_value("X-Api-Key"),     request.get_header_value("Accept"),
      request.get_header_value("Content-Type"),  request.get_header_value("User-Agent"),
      request.get_header_value("Authorization"),
  };
}

void send_fault(Response& response, int status) {
  // Statuses from 500 upward get a "temporarily unavailable, please try again later" text. All
  // other statuses get a "request refused" text.
  send_errors(response, status,
              status >= 500
                  ? "Der Dienst ist vorübergehend nicht verfügbar. Bitte versuchen Sie es später "
                    "erneut."
                  : "Die Anfrage wurde vom Dienst abgelehnt.");
}

// Serves a request only once it has passed the checks the service makes on every API request.
template <typename Serve>
httplib::Server::Handler guarded(ServiceState& state, Access access, Serve serve) {
  return [&state, access, serve](const Request& request, Response& response) {
    // An injected fault takes precedence over every other check, so even a request without an API
    // key receives the fault status.
    if (const auto status = state.faults.current().api_status) {
      send_fault(response, *status);
      return;
    }
    // Each header that is missing from the request is passed on as an empty string.
    const auto refusal =
        check_request(client_headers(request), state.api_key, access, state.sessions);
    if (refusal) {
      send_errors(response, refusal->status, refusal->message);
      return;
    }
    serve(request, response);
  };
}

std::string text_field(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  // A field that is missing or is not a string reads as an empty string.
  return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

void sign_in(ServiceState& state, const Request& request, Response& response) {
  // Parsing with exceptions turned off turns malformed JSON into a discarded value. That value is
  // not an object, so the request gets 400.
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("auth_token") || !body["auth_token"].is_object()) {
    send_errors(response, 400, "Die Anmeldedaten fehlen oder sind fehlerhaft.");
    return;
  }
  const auto& credentials = body["auth_token"];
  if (!is_demo_account(text_field(credentials, "email"), text_field(credentials, "password"))) {
    send_errors(response, 401, "E-Mail-Adresse oder Passwort ist ungültig.");
    return;
  }
  send_json(
      response, 200,
      {{"token", state.sessions.open()},
       {"user",
        {{"first_name", kDemoFirstName}, {"last_name", kDemoLastName}, {"email", kDemoEmail}}}});
}

void list_archive(ServiceState& state, Response& response) {
  ordered_json broadcasts = ordered_json::array();
  for (const std::uint64_t id : state.archive.ids())
    broadcasts.push_back(record_json(state, *state.catalog.broadcast(id)));
  send_json(response, 200, {{"archived_broadcasts", broadcasts}});
}

void delete_from_archive(ServiceState& state, const Request& request, Response& response) {
  const auto id = path_id(request.matches[1]);
  // An id that does not parse and an id that is not, or no longer, archived both give 404. A
  // second delete of the same id therefore fails.
  if (!id || !state.archive.remove(*id)) {
    send_errors(response, 404, "Die Sendung ist nicht in Ihrem Archiv.");
    return;
  }
  // A successful delete answers 204 with an empty body.
  response.status = 204;
}

void show_broadcast(ServiceState& state, const Request& request, Response& response) {
  const auto id = path_id(request.matches[1]);
  const Broadcast* broadcast = id ? state.catalog.broadcast(*id) : nullptr;
  if (!broadcast) {
    send_errors(response, 404, "Die Sendung wurde nicht gefunden.");
    return;
  }
  send_json(response, 200, {{"broadcast", record_json(state, *broadcast)}});
}

void list_channels(ServiceState& state, Response& response) {
  ordered_json channels = ordered_json::array();
  for (const Channel& channel : state.catalog.channels)
    channels.push_back(record_json(state, channel));
  send_json(response, 200, {{"channels", channels}});
}

} // namespace

void add_api_routes(httplib::Server& server, ServiceState& state) {
  server.Post(
      "/app_api/v1/auth_token.json",
      guarded(state, Access::signing_in, [&state](const Request& request, Response& response) {
        sign_in(state, request, response);
      }));
  server.Get("/app_api/v1/archived_broadcasts.json",
             guarded(state, Access::signed_in, [&state](const Request&, Response& response) {
               list_archive(state, response);
             }));
  server.Delete(
      R"(/app_api/v1/archived_broadcasts/(\d+)\.json)",
      guarded(state, Access::signed_in, [&state](const Request& request, Response& response) {
        delete_from_archive(state, request, response);
      }));
  server.Get(
      R"(/app_api/v1/broadcasts/(\d+)\.json)",
      guarded(state, Access::signed_in, [&state](const Request& request, Response& response) {
        show_broadcast(state, request, response);
      }));
  // Only the channel list is open to anyone. Sign-in has an access level of its own, and every
  // other route needs a signed-in session.
  server.Get("/app_api/v1/channels.json",
             guarded(state, Access::anyone, [&state](const Request&, Response& response) {
               list_channels(state, response);
             }));
}

} // namespace movra::sim
