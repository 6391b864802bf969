#include "shell/plugins/http/body_resource.h"

namespace shell::http {

BodyResource::~BodyResource() {
  if (const auto registry = registry_.lock())
    registry->cancel_body(id_);
}

ResourceStream::Part BodyResource::read(std::size_t max_bytes) {
  auto chunk = body_->pop(max_bytes);
  return {std::move(chunk.data), chunk.done, chunk.error.has_value()};
}

} // namespace shell::http
