#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace shell::updater {

struct FetchedBytes {
  long status = 0;
  std::string body;
};

struct FetchProgress {
  // The announced length before the first chunk (nothing when unknown), then each chunk's size.
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk_length)> chunk;
};

// GET over http(s) with TLS verification and at most 10 redirects. Either the answer or why
// there is none.
struct FetchResult {
  std::optional<FetchedBytes> response;
  std::string error;
};

FetchResult fetch_bytes(const std::string& url, const FetchProgress& progress = {});

} // namespace shell::updater
