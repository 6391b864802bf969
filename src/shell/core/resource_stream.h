#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// A response body for a request of the app origin that a plugin answers while the engine reads it,
// on a thread of the engine's choosing. Dropping it before the end abandons the body.
class ResourceStream {
public:
  virtual ~ResourceStream() = default;

  struct Part {
    std::string bytes;
    bool end = false;
    bool failed = false;
  };
  // Blocks until bytes, the end or a failure are there; at most `max_bytes` bytes.
  virtual Part read(std::size_t max_bytes) = 0;
  // What read() would give at once; nothing when it would wait (or cannot tell).
  virtual std::optional<Part> try_read(std::size_t max_bytes) {
    (void)max_bytes;
    return std::nullopt;
  }
  // The engine gave up on the body, from any thread: a waiting read returns, failed.
  virtual void abandon() = 0;
};

// Requests of the app origin below this path go to a plugin: "/.plugin/<name>/<path>".
inline constexpr std::string_view kPluginResourcePrefix = "/.plugin/";

struct PluginResource {
  std::string plugin;
  std::string path;
};

// The plugin and its path that an app-origin URL names; nothing for any other URL (the assets).
std::optional<PluginResource> plugin_resource(std::string_view url);

} // namespace shell
