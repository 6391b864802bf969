#pragma once

#include "service_state.h"

#include <httplib.h>

#include <string>
#include <thread>

namespace movra::sim {

// The service on 127.0.0.1, answering on its own thread from start() until it is destroyed.
class Simulator {
public:
  Simulator(Catalog catalog, std::string api_key, RecordSpelling spelling = RecordSpelling::usual);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Listens on `port`, or on a free one when it is 0, and answers the port. Throws when the port
  // cannot be had. The addresses it hands out name `public_origin` when one is given (a front
  // that passes requests on, such as a TLS server), else its own origin.
  int start(int port, const std::string& public_origin = {});
  // Where it answers.
  std::string origin() const { return origin_; }

private:
  void log_request(const httplib::Request& request, const httplib::Response& response);
  void answer_unknown_api_path(const httplib::Request& request, httplib::Response& response);

  ServiceState state_;
  std::string origin_;
  httplib::Server server_;
  std::thread thread_;
};

} // namespace movra::sim
