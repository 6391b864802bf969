#include "shell/plugins/http/body_resource.h"

namespace shell::http {

BodyResource::~BodyResource() {
  if (const auto registry = registry_.lock())
    registry->cancel_body(id_);
}

namespace {

ResourceStream::Part part_of(BodyStream::Chunk chunk) {
  return {std::move(chunk.data), chunk.done, chunk.error.has_value()};
}

} // namespace

ResourceStream::Part BodyResource::read(std::size_t max_bytes) {
  return part_of(body_->pop(max_bytes));
}

std::optional<ResourceStream::Part> BodyResource::try_read(std::size_t max_bytes) {
  auto chunk = body_->try_pop(max_bytes);
  if (!chunk)
    return std::nullopt;
  return part_of(std::move(*chunk));
}

} // namespace shell::http
