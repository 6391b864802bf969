#include "platform/windows/system_error_text.h"

#include "platform/windows/wide_text.h"

#include <array>
#include <string_view>

namespace movra::platform {
namespace {

std::string system_message(DWORD code) {
  std::array<wchar_t, 2048> buffer{};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
  // Messages end with a line break that has no place inside a one-line error text.
  while (length > 0 && (buffer[length - 1] == L'\n' || buffer[length - 1] == L'\r' ||
                        buffer[length - 1] == L' ')) {
    --length;
  }
  if (length == 0) {
    return "Unknown error";
  }
  return narrow(std::wstring_view{buffer.data(), length}).value_or("Unknown error");
}

} // namespace

std::string system_error_text(DWORD code) {
  return system_message(code) + " (os error " + std::to_string(code) + ")";
}

std::string last_system_error_text() {
  return system_error_text(GetLastError());
}

} // namespace movra::platform
