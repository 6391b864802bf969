// The Windows program until its window exists: the window and its web view need the WebView2 SDK,
// which is not available to this build. It says so and ends as a failed start-up does.
#include <windows.h>

#include <string>
#include <string_view>

namespace {

constexpr int kStartupFailure = 101;
constexpr std::wstring_view kTitle = L"Movra Downloader";
constexpr std::string_view kMessage =
    "The Windows window of Movra Downloader is not built yet: it needs the WebView2 SDK.";

// A GUI program has a standard error only when whoever started it handed one over.
bool write_to_standard_error(std::string_view text) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD written = 0;
  return WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

void report(std::string_view message) {
  if (write_to_standard_error(std::string{message} + "\n")) {
    return;
  }
  // The message is ASCII, so widening it byte by byte is exact.
  const std::wstring wide(message.begin(), message.end());
  MessageBoxW(nullptr, wide.c_str(), std::wstring{kTitle}.c_str(), MB_OK | MB_ICONERROR);
}

} // namespace

int main() {
  report(kMessage);
  return kStartupFailure;
}
