#include "simulator.h"

#include "api_routes.h"
#include "control_routes.h"
#include "http_answers.h"
#include "picture_routes.h"
#include "recording_routes.h"
#include "update_routes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace movra::sim {

namespace {

constexpr const char* kHost = "127.0.0.1";

std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// httplib adds the peer's and its own address among the headers; the client sent neither.
bool is_connection_detail(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

std::string query_of(const httplib::Request& request) {
  std::string query;
  for (const auto& [name, value] : request.params)
    query += (query.empty() ? "" : "&") + name + "=" + value;
  return query;
}

} // namespace

Simulator::Simulator(Catalog catalog, std::string api_key, RecordSpelling spelling)
    : state_(std::move(catalog), std::move(api_key), spelling) {
  add_api_routes(server_, state_);
  add_recording_routes(server_, state_);
  add_picture_routes(server_, state_);
  add_update_routes(server_, state_);
  add_control_routes(server_, state_);
  // httplib's default lets a second server share the port and split the requests with the first;
  // a simulator started while another still listens must fail instead.
  server_.set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server_.set_error_handler(httplib::Server::Handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        answer_unknown_api_path(request, response);
      }));
  // Runs after the handler and before the answer goes out, so a body that is dropped later is
  // logged too.
  server_.set_post_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        log_request(request, response);
      });
}

Simulator::~Simulator() {
  state_.stopping = true;
  server_.stop();
  if (thread_.joinable())
    thread_.join();
}

int Simulator::start(int port, const std::string& public_origin) {
  const int bound =
      port == 0 ? server_.bind_to_any_port(kHost) : (server_.bind_to_port(kHost, port) ? port : -1);
  if (bound <= 0)
    throw std::runtime_error("cannot listen on " + std::string(kHost) + ":" + std::to_string(port));
  origin_ = "http://" + std::string(kHost) + ":" + std::to_string(bound);
  state_.origin = public_origin.empty() ? origin_ : public_origin;
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() does nothing until the loop runs, so an early destruction would otherwise hang.
  for (int i = 0; i < 5000 && !server_.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void Simulator::log_request(const httplib::Request& request, const httplib::Response& response) {
  if (request.path.starts_with("/_sim/"))
    return;
  LoggedRequest entry{request.method, request.path, query_of(request), {}, response.status};
  for (const auto& [name, value] : request.headers)
    if (!is_connection_detail(name))
      entry.headers[lower_case(name)] = value;
  state_.log.add(std::move(entry));
}

void Simulator::answer_unknown_api_path(const httplib::Request& request,
                                        httplib::Response& response) {
  if (response.status == 404 && response.body.empty() && request.path.starts_with("/app_api/"))
    send_errors(response, 404, "Diese Adresse gibt es nicht.");
}

} // namespace movra::sim
