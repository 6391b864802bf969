#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace shell::http {

// A response body on its way from the transfer thread to the page, bounded so that a page that
// reads slowly holds back the transfer instead of filling memory.
class BodyStream {
public:
  explicit BodyStream(std::size_t capacity) : capacity_(capacity) {}

  // Transfer side. push() blocks while the buffer is full; false once the reader closed the
  // stream, which tells the transfer to stop.
  bool push(std::string_view bytes);
  void finish();
  void fail(std::string message);

  struct Chunk {
    std::string data;
    bool done = false;
    std::optional<std::string> error;
  };

  // Reader side: blocks until bytes, the end or a failure are there.
  Chunk pop(std::size_t max_bytes);
  // What pop() would give at once; nothing when it would wait.
  std::optional<Chunk> try_pop(std::size_t max_bytes);
  void close();

private:
  bool ready() const { return closed_ || finished_ || !chunks_.empty(); }
  Chunk take(std::size_t max_bytes);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> chunks_;
  std::size_t buffered_ = 0;
  std::size_t capacity_;
  bool finished_ = false;
  bool closed_ = false;
  std::optional<std::string> error_;
};

} // namespace shell::http
