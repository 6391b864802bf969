#pragma once

#include "shell/core/resource_stream.h"
#include "shell/plugins/http/body_stream.h"
#include "shell/plugins/http/fetch_registry.h"

#include <cstdint>
#include <memory>

namespace shell::http {

// A response body that the page reads through the app origin, as the engine reads it. Dropped,
// read to its end or not, it leaves the registry, which stops its transfer if still running.
class BodyResource : public ResourceStream {
public:
  BodyResource(std::shared_ptr<BodyStream> body, std::weak_ptr<FetchRegistry> registry,
               std::uint64_t id)
      : body_(std::move(body)), registry_(std::move(registry)), id_(id) {}
  BodyResource(const BodyResource&) = delete;
  BodyResource& operator=(const BodyResource&) = delete;
  ~BodyResource() override;

  Part read(std::size_t max_bytes) override;
  std::optional<Part> try_read(std::size_t max_bytes) override;
  void abandon() override { body_->close(); }

private:
  std::shared_ptr<BodyStream> body_;
  std::weak_ptr<FetchRegistry> registry_;
  std::uint64_t id_;
};

} // namespace shell::http
