#include "shell/plugins/http/fetch_registry.h"

#include "shell/core/invoke_key.h"
#include "shell/runtime/runtime.h"

namespace shell::http {

void FetchRegistry::open_jar(const std::filesystem::path& file) {
  jar_ = std::make_unique<CookieJar>(file);
}

std::uint64_t FetchRegistry::add_request(FetchRequest request, Scope scope) {
  std::lock_guard lock(mutex_);
  const auto id = next_id_++;
  requests_.emplace(id, Request{std::move(request), std::move(scope), Clock::now()});
  return id;
}

std::optional<FetchRegistry::Sending> FetchRegistry::start_sending(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  const auto found = requests_.find(id);
  if (found == requests_.end())
    return std::nullopt;
  Sending sending{std::move(found->second.request), std::move(found->second.scope), {}};
  requests_.erase(found);
  sending_.emplace(id, sending.token);
  return sending;
}

void FetchRegistry::done_sending(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  sending_.erase(id);
}

bool FetchRegistry::cancel_request(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  if (requests_.erase(id) > 0)
    return true;
  const auto found = sending_.find(id);
  if (found == sending_.end())
    return false;
  found->second.cancel();
  return true;
}

std::uint64_t FetchRegistry::add_body(std::shared_ptr<BodyStream> body, CancelToken token) {
  std::lock_guard lock(mutex_);
  const auto id = next_id_++;
  bodies_.emplace(id, Body{std::move(body), std::move(token), Clock::now(), 0, {}});
  return id;
}

std::shared_ptr<BodyStream> FetchRegistry::begin_read(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  const auto found = bodies_.find(id);
  if (found == bodies_.end() || !found->second.stream_secret.empty())
    return nullptr;
  ++found->second.readers;
  found->second.touched = Clock::now();
  return found->second.stream;
}

void FetchRegistry::end_read(std::uint64_t id, bool finished) {
  std::lock_guard lock(mutex_);
  const auto found = bodies_.find(id);
  if (found == bodies_.end())
    return;
  --found->second.readers;
  found->second.touched = Clock::now();
  if (finished)
    bodies_.erase(found);
}

bool FetchRegistry::cancel_body(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  const auto found = bodies_.find(id);
  if (found == bodies_.end())
    return false;
  close(found->second);
  bodies_.erase(found);
  return true;
}

std::optional<std::string> FetchRegistry::open_stream(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  const auto found = bodies_.find(id);
  if (found == bodies_.end() || found->second.readers > 0 || !found->second.stream_secret.empty())
    return std::nullopt;
  found->second.stream_secret = make_invoke_key();
  found->second.touched = Clock::now();
  return found->second.stream_secret;
}

std::shared_ptr<BodyStream> FetchRegistry::take_stream(std::uint64_t id, std::string_view secret) {
  std::lock_guard lock(mutex_);
  const auto found = bodies_.find(id);
  if (found == bodies_.end() || found->second.readers > 0 || found->second.stream_secret.empty() ||
      !is_invoke_key(secret, found->second.stream_secret))
    return nullptr;
  found->second.readers = 1;
  return found->second.stream;
}

std::size_t FetchRegistry::body_count() {
  std::lock_guard lock(mutex_);
  return bodies_.size();
}

void FetchRegistry::close(Body& body) {
  body.token.cancel();
  body.stream->close();
}

void FetchRegistry::sweep(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::erase_if(requests_,
                [&](const auto& entry) { return now - entry.second.added > abandon_after_; });
  for (auto body = bodies_.begin(); body != bodies_.end();) {
    if (body->second.readers == 0 && now - body->second.touched > abandon_after_) {
      close(body->second);
      body = bodies_.erase(body);
    } else {
      ++body;
    }
  }
}

void FetchRegistry::start_sweeping(Runtime& runtime) {
  const auto interval = std::max(std::chrono::milliseconds(10), abandon_after_ / 4);
  runtime.after(interval, [weak = weak_from_this(), &runtime] {
    if (const auto self = weak.lock()) {
      self->sweep(Clock::now());
      self->start_sweeping(runtime);
    }
  });
}

} // namespace shell::http
