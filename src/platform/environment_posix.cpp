#include "platform/environment.h"

#include <cstdlib>

namespace movra::platform {

std::optional<std::string> environment_variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) {
    return std::nullopt;
  }
  return value;
}

} // namespace movra::platform
