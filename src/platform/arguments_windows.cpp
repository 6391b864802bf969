#include "platform/arguments.h"

#include "platform/windows/wide_text.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>

namespace movra::platform {

namespace {

struct LocalMemoryFree {
  void operator()(LPWSTR* block) const { LocalFree(block); }
};

} // namespace

std::vector<std::string> program_arguments(int, char**) {
  int count = 0;
  const std::unique_ptr<LPWSTR, LocalMemoryFree> arguments(
      CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::string> result;
  for (int index = 1; arguments && index < count; ++index)
    result.push_back(narrow(arguments.get()[index]).value_or(std::string{}));
  return result;
}

} // namespace movra::platform
