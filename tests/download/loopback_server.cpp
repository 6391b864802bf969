/*
 * Implements the test HTTP server. The constructor registers the routes and starts listening on
 * its own thread. serve_file records each /file request, copies the current Behaviour under the
 * mutex and serves the source from the requested offset, and provide writes each chunk while
 * applying the cut, stall and pacing rules. behaviour_, released_ and requests_ are shared between
 * the test and the server threads, so mutex_ guards them and changed_ wakes anyone waiting for a
 * request or a release.
 */
#include "loopback_server.h"

#include <algorithm>
#include <random>
#include <utility>

namespace movra::download::testing {

namespace {

// Bounds every wait for a release or a request count; when it runs out, wait_released returns
// false and provide drops the connection.
constexpr auto kHoldLimit = std::chrono::seconds(8);
constexpr std::size_t kChunk = 4096;

// Only an open-ended "bytes=N-" header counts, and anything else means the file's start; for
// "bytes=20000-" the text between index 6 and the trailing dash is "20000".
std::size_t requested_start(const httplib::Request& request) {
  const std::string range = request.get_header_value("Range");
  if (!range.starts_with("bytes=") || !range.ends_with("-"))
    return 0;
  return std::stoull(range.substr(6, range.size() - 7));
}

} // namespace

LoopbackServer::LoopbackServer(std::string source) : source_(std::move(source)) {
  server_.Get("/file", [this](const httplib::Request& request, httplib::Response& response) {
    serve_file(request, response);
  });
  // A 204 answer gets no body, and every other status gets a short text one.
  server_.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
    response.status = std::stoi(request.matches[1]);
    if (response.status != 204)
      response.set_content("status page", "text/plain");
  });
  server_.Get(
      R"(/redirect/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
        const int left = std::stoi(request.matches[1]);
        response.status = 302;
        // Each hop counts down by one and the last one points at /file, so /redirect/3 reaches the
        // file after three redirects.
        response.set_header("Location", left <= 1 ? url("/file")
                                                  : url("/redirect/" + std::to_string(left - 1)));
      });
  // Binding first fixes port_ before any url() call, and listening then runs on its own thread.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() is a no-op until the loop runs, so a quick tear-down would otherwise hang the join.
  for (int i = 0; i < 5000 && !server_.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Releasing first lets handlers blocked in wait_released return, so the loop can stop and the join
// can finish.
LoopbackServer::~LoopbackServer() {
  release();
  server_.stop();
  thread_.join();
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::set_behaviour(Behaviour behaviour) {
  std::lock_guard lock(mutex_);
  behaviour_ = std::move(behaviour);
  // A new behaviour clears the release, so its holds and stalls wait for a fresh release() call.
  released_ = false;
}

void LoopbackServer::release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
}

std::vector<SeenRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LoopbackServer::wait_for_requests(std::size_t count) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kHoldLimit, [&] { return requests_.size() >= count; });
}

bool LoopbackServer::wait_released() {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kHoldLimit, [this] { return released_; });
}

void LoopbackServer::serve_file(const httplib::Request& request, httplib::Response& response) {
  Behaviour behaviour;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(
        {request.path, request.get_header_value("Range"), request.get_header_value("User-Agent")});
    behaviour = behaviour_;
  }
  // The notification wakes wait_for_requests; the hook runs after the lock has been released.
  changed_.notify_all();
  if (behaviour.on_request)
    behaviour.on_request();
  if (behaviour.hold_headers)
    wait_released();

  // httplib would cut every body to the request's Range by itself; this server decides alone.
  const_cast<httplib::Request&>(request).ranges.clear();
  const std::size_t size = source_.size();
  std::size_t start = requested_start(request);
  if (start > 0 && behaviour.ranges == Behaviour::Ranges::ignore)
    start = 0;
  // A start at or past the end gets 416 with the full size, the answer a resume of an already
  // complete file receives.
  if (start > 0 && start >= size) {
    response.status = 416;
    response.set_header("Content-Range", "bytes */" + std::to_string(size));
    return;
  }
  if (start > 0) {
    // The header and the body both begin one byte early, so a request from 20000 gets bytes from
    // 19999.
    if (behaviour.ranges == Behaviour::Ranges::wrong_start)
      start -= 1;
    response.status = 206;
    response.set_header("Content-Range", "bytes " + std::to_string(start) + "-" +
                                             std::to_string(size - 1) + "/" + std::to_string(size));
  } else {
    response.status = 200;
  }
  // An overriding status still sends the body chosen above.
  response.status = behaviour.status.value_or(response.status);
  const std::size_t length = size - start;
  if (behaviour.chunked) {
    // The chunked provider keeps its own count of bytes sent in a counter that all copies of the
    // lambda share.
    auto sent = std::make_shared<std::size_t>(0);
    response.set_chunked_content_provider(
        "application/octet-stream",
        [this, start, length, sent, behaviour](std::size_t, httplib::DataSink& sink) {
          if (*sent >= length) {
            sink.done();
            return true;
          }
          const auto written = provide(start, length, *sent, sink, behaviour);
          *sent += written.value_or(0);
          return written.has_value();
        });
  } else {
    response.set_content_provider(
        length, "application/octet-stream",
        [this, start, length, behaviour](std::size_t sent, std::size_t, httplib::DataSink& sink) {
          return provide(start, length, sent, sink, behaviour).has_value();
        });
  }
}

// Sends the next chunk of a body of `length` bytes from `start`, `sent` bytes into it; the bytes
// written, or nullopt to drop the connection.
std::optional<std::size_t> LoopbackServer::provide(std::size_t start, std::size_t length,
                                                   std::size_t sent, httplib::DataSink& sink,
                                                   const Behaviour& behaviour) {
  // Once the cut point is reached, the connection is dropped.
  if (behaviour.cut_after && sent >= *behaviour.cut_after)
    return std::nullopt;
  // Once the stall point is reached, sending waits for a release and drops the connection if the
  // wait runs out.
  if (behaviour.stall_after && sent >= *behaviour.stall_after && !wait_released())
    return std::nullopt;
  if (behaviour.pace_bytes > 0)
    std::this_thread::sleep_for(behaviour.pace_delay);
  // The chunk is the paced size or 4096, capped so it never crosses a cut or stall point; with a
  // stall at 10000 and 8192 sent, it shrinks from 4096 to 1808.
  std::size_t chunk =
      std::min(length - sent, behaviour.pace_bytes > 0 ? behaviour.pace_bytes : kChunk);
  if (behaviour.cut_after)
    chunk = std::min(chunk, *behaviour.cut_after - sent);
  if (behaviour.stall_after && sent < *behaviour.stall_after)
    chunk = std::min(chunk, *behaviour.stall_after - sent);
  if (!sink.write(source_.data() + start + sent, chunk))
    return std::nullopt;
  return chunk;
}

// A fixed seed makes mt19937 yield the same bytes on every run.
std::string make_source(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(random() & 0xff); });
  return bytes;
}

} // namespace movra::download::testing
