#include "shell/plugins/http/body_stream.h"

namespace shell::http {

bool BodyStream::push(std::string_view bytes) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || buffered_ < capacity_; });
  if (closed_)
    return false;
  chunks_.emplace_back(bytes);
  buffered_ += bytes.size();
  changed_.notify_all();
  return true;
}

void BodyStream::finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void BodyStream::fail(std::string message) {
  std::lock_guard lock(mutex_);
  error_ = std::move(message);
  finished_ = true;
  changed_.notify_all();
}

BodyStream::Chunk BodyStream::pop(std::size_t max_bytes) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return ready(); });
  return take(max_bytes);
}

std::optional<BodyStream::Chunk> BodyStream::try_pop(std::size_t max_bytes) {
  std::lock_guard lock(mutex_);
  if (!ready())
    return std::nullopt;
  return take(max_bytes);
}

BodyStream::Chunk BodyStream::take(std::size_t max_bytes) {
  Chunk chunk;
  while (!chunks_.empty() && chunk.data.size() < max_bytes) {
    std::string& front = chunks_.front();
    const std::size_t take = std::min(front.size(), max_bytes - chunk.data.size());
    chunk.data.append(front, 0, take);
    front.erase(0, take);
    buffered_ -= take;
    if (front.empty())
      chunks_.pop_front();
  }
  if (chunks_.empty() && (finished_ || closed_)) {
    chunk.done = true;
    chunk.error = error_;
    // A body closed before its end is cut short; a reader must not take it for the whole.
    if (!finished_)
      chunk.error = "the body was cancelled";
  }
  changed_.notify_all();
  return chunk;
}

void BodyStream::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

} // namespace shell::http
