#pragma once

#include <string>
#include <string_view>

namespace shell::win32 {

// The exit code when the program cannot show its window because the WebView2 runtime, its
// loader or its environment is missing: the shell's failed set-up, as every fatal start-up error
// (documented in README.md).
inline constexpr int kWebViewUnavailableExitCode = 101;

// Why the web view cannot exist: what the user can do about it differs.
enum class WebViewTrouble {
  // No runtime is installed, or the program's own loader is missing: install the runtime.
  missing,
  // A runtime is installed but would not start, even after trying again for a while.
  not_starting,
};

// What the user reads: the runtime is needed, which trouble it has, and what to do. `detail` is
// the technical cause, appended for support.
std::string webview_unavailable_text(WebViewTrouble trouble, std::string_view detail);

// Writes `text` as it is to standard error, when the process has one.
void write_to_standard_error(std::string_view text);

// Writes the text to standard error when the process has one, shows it in a message box, and
// ends the process with kWebViewUnavailableExitCode.
[[noreturn]] void report_webview_unavailable(std::string_view title, WebViewTrouble trouble,
                                             std::string_view detail);

} // namespace shell::win32
