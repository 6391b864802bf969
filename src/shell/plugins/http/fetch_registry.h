#pragma once

#include "shell/core/invoke.h"
#include "shell/plugins/http/body_stream.h"
#include "shell/plugins/http/cookie_jar.h"
#include "shell/plugins/http/fetch_exchange.h"
#include "shell/runtime/cancel_token.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace shell {
class Runtime;
}

namespace shell::http {

// The page's open requests and response bodies, by id. A request the page never sends and a body
// it stops reading are freed after a while, their transfers cancelled.
class FetchRegistry : public std::enable_shared_from_this<FetchRegistry> {
public:
  using Clock = std::chrono::steady_clock;

  explicit FetchRegistry(std::chrono::milliseconds abandon_after) : abandon_after_(abandon_after) {}

  void open_jar(const std::filesystem::path& file);
  CookieJar& jar() { return *jar_; }

  std::uint64_t add_request(FetchRequest request, Scope scope);

  struct Sending {
    FetchRequest request;
    Scope scope;
    CancelToken token;
  };
  // Moves a registered request into sending; it stays cancellable by its id until it is done.
  std::optional<Sending> start_sending(std::uint64_t id);
  void done_sending(std::uint64_t id);
  // Cancels a request that is registered or being sent; false when the id is unknown.
  bool cancel_request(std::uint64_t id);

  std::uint64_t add_body(std::shared_ptr<BodyStream> body, CancelToken token);
  // Marks the body as being read; nothing when the id is unknown or the body is given as a stream.
  std::shared_ptr<BodyStream> begin_read(std::uint64_t id);
  void end_read(std::uint64_t id, bool finished);
  bool cancel_body(std::uint64_t id);

  // Gives a body as one stream instead of in reads: the secret that take_stream() then asks for,
  // so that only the one who opened it can take it. Nothing when the id is unknown or the body is
  // already read either way. Until taken, it is freed like a body nobody reads.
  std::optional<std::string> open_stream(std::uint64_t id);
  // The opened body, once; cancel_body() frees it, whether it was read to its end or not.
  std::shared_ptr<BodyStream> take_stream(std::uint64_t id, std::string_view secret);

  // The bodies held for the page: those not yet read to their end, cancelled or freed.
  std::size_t body_count();

  // Frees what was abandoned; the runtime calls it periodically once started.
  void sweep(Clock::time_point now);
  void start_sweeping(Runtime& runtime);

private:
  struct Request {
    FetchRequest request;
    Scope scope;
    Clock::time_point added;
  };
  struct Body {
    std::shared_ptr<BodyStream> stream;
    CancelToken token;
    Clock::time_point touched;
    int readers = 0;
    std::string stream_secret;
  };

  static void close(Body& body);

  std::chrono::milliseconds abandon_after_;
  std::unique_ptr<CookieJar> jar_;
  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Request> requests_;
  std::map<std::uint64_t, CancelToken> sending_;
  std::map<std::uint64_t, Body> bodies_;
};

} // namespace shell::http
