#include "shell/platform/win32/win32.unavailable.h"

#include "platform/windows/wide_text.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace shell::win32 {

// A GUI program has a standard error only when whoever started it handed one over.
void write_to_standard_error(std::string_view text) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE)
    return;
  DWORD written = 0;
  WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

namespace {

constexpr std::string_view kDownload =
    "Laden Sie die Runtime kostenlos bei Microsoft herunter "
    "(https://go.microsoft.com/fwlink/p/?LinkId=2124703, der \"Evergreen Bootstrapper\" "
    "von https://developer.microsoft.com/microsoft-edge/webview2/)";

std::string advice(WebViewTrouble trouble) {
  if (trouble == WebViewTrouble::missing)
    return "Sie fehlt auf diesem Computer.\n\n" + std::string(kDownload) +
           ", installieren Sie sie und starten Sie Movra Downloader danach erneut.";
  return "Sie ist installiert, konnte aber nicht gestartet werden.\n\n"
         "Starten Sie Movra Downloader erneut. Hilft das nicht, installieren Sie die Runtime "
         "erneut: " +
         std::string(kDownload) + ".";
}

} // namespace

std::string webview_unavailable_text(WebViewTrouble trouble, std::string_view detail) {
  return "Movra Downloader benötigt die Microsoft Edge WebView2 Runtime. " + advice(trouble) +
         "\n\nTechnische Angabe: " + std::string(detail);
}

void report_webview_unavailable(std::string_view title, WebViewTrouble trouble,
                                std::string_view detail) {
  const std::string text = webview_unavailable_text(trouble, detail);
  write_to_standard_error(text + "\n");
  MessageBoxW(nullptr, movra::platform::widen(text).c_str(), movra::platform::widen(title).c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  std::fflush(nullptr);
  std::_Exit(kWebViewUnavailableExitCode);
}

} // namespace shell::win32
