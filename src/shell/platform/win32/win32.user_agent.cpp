#include "shell/platform/win32/win32.user_agent.h"

namespace shell::win32 {

std::string user_agent_for_page(const std::string& runtime_agent) {
  if (runtime_agent.find("Windows") != std::string::npos)
    return runtime_agent;
  return runtime_agent.empty() ? "Windows" : runtime_agent + " Windows";
}

} // namespace shell::win32
