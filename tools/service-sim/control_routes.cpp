/*
 * Registers the test-only /_sim/ endpoints on the HTTP server, and each handler works directly on
 * the shared ServiceState. The lambdas hold state by reference, so state must outlive the server.
 * A successful change answers 204 with no body, and bad input answers 400 with an {"error": ...}
 * object.
 */
#include "control_routes.h"

#include "demo_account.h"
#include "http_answers.h"

#include <stdexcept>

namespace movra::sim {

namespace {

using httplib::Request;
using httplib::Response;

void send_problem(Response& response, const std::string& problem) {
  send_json(response, 400, {{"error", problem}});
}

void set_faults(ServiceState& state, const Request& request, Response& response) {
  // Parsing without exceptions turns malformed JSON into a discarded value, which is not an
  // object. faults_from_json then rejects it, and the client gets 400 with that message instead of
  // a thrown parse error. On any rejection the current faults stay as they were.
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  try {
    state.faults.set(faults_from_json(body));
  } catch (const std::invalid_argument& problem) {
    send_problem(response, problem.what());
    return;
  }
  // Echoes the faults now in force, read back from the switches after the change.
  send_json(response, 200, faults_to_json(state.faults.current()));
}

void offer_update(ServiceState& state, const Request& request, Response& response) {
  // Any JSON object is stored as the manifest; nothing inside it is checked.
  auto manifest = nlohmann::json::parse(request.body, nullptr, false);
  if (!manifest.is_object()) {
    send_problem(response, "the update manifest must be a JSON object");
    return;
  }
  state.update.set(std::move(manifest));
  response.status = 204;
}

} // namespace

void add_control_routes(httplib::Server& server, ServiceState& state) {
  server.Get("/_sim/account", [](const Request&, Response& response) {
    send_json(response, 200, {{"email", kDemoEmail}, {"password", kDemoPassword}});
  });
  server.Post("/_sim/expire-sessions", [&state](const Request&, Response& response) {
    state.sessions.expire_all();
    response.status = 204;
  });
  server.Get("/_sim/faults", [&state](const Request&, Response& response) {
    send_json(response, 200, faults_to_json(state.faults.current()));
  });
  server.Post("/_sim/faults", [&state](const Request& request, Response& response) {
    set_faults(state, request, response);
  });
  server.Post("/_sim/update", [&state](const Request& request, Response& response) {
    offer_update(state, request, response);
  });
  server.Delete("/_sim/update", [&state](const Request&, Response& response) {
    state.update.clear();
    response.status = 204;
  });
  server.Get("/_sim/requests", [&state](const Request&, Response& response) {
    send_json(response, 200, state.log.to_json());
  });
  server.Delete("/_sim/requests", [&state](const Request&, Response& response) {
    state.log.clear();
    response.status = 204;
  });
  server.Post("/_sim/reset", [&state](const Request&, Response& response) {
    state.reset();
    response.status = 204;
  });
}

} // namespace movra::sim
