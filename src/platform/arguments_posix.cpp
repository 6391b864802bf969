#include "platform/arguments.h"

namespace movra::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

} // namespace movra::platform
