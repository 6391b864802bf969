#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace movra::download::testing {

// How /file answers; every field is a way to misbehave.
struct Behaviour {
  enum class Ranges { honour, ignore, wrong_start };
  Ranges ranges = Ranges::honour;
  bool chunked = false;
  std::optional<int> status;              // answers with this status, the body as usual
  std::optional<std::size_t> cut_after;   // closes the connection after this many body bytes
  std::optional<std::size_t> stall_after; // sends nothing more after this many until released
  bool hold_headers = false;              // answers only once released
  std::size_t pace_bytes = 0;             // when set, sends this many bytes every pace_delay
  std::chrono::milliseconds pace_delay{0};
  std::function<void()> on_request; // runs as the request arrives
};

struct SeenRequest {
  std::string path;
  std::string range;
  std::string user_agent;
};

// An HTTP server on 127.0.0.1 with an ephemeral port, serving `source` at /file, any status at
// /status/<code> and a chain of redirects at /redirect/<n>. Stops and releases every held
// response when destroyed; holds never last beyond a few seconds by themselves.
class LoopbackServer {
public:
  explicit LoopbackServer(std::string source);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string url(const std::string& path) const;
  void set_behaviour(Behaviour behaviour);
  void release();
  std::vector<SeenRequest> requests() const;
  // Waits (bounded) until `count` requests have arrived.
  bool wait_for_requests(std::size_t count) const;

private:
  void serve_file(const httplib::Request& request, httplib::Response& response);
  bool wait_released();
  std::optional<std::size_t> provide(std::size_t start, std::size_t length, std::size_t sent,
                                     httplib::DataSink& sink, const Behaviour& behaviour);

  const std::string source_;
  httplib::Server server_;
  int port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Behaviour behaviour_;
  bool released_ = false;
  std::vector<SeenRequest> requests_;
  std::thread thread_;
};

// Deterministic bytes of the given size.
std::string make_source(std::size_t size, unsigned seed);

} // namespace movra::download::testing
