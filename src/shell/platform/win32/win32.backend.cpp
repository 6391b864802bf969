#include "shell/platform/win32/win32.backend.h"

#include "platform/windows/wide_text.h"
#include "shell/core/app_core.h"
#include "shell/core/context.h"
#include "shell/platform/win32/win32.unavailable.h"

#include <ole2.h>
#include <shlobj.h>

#include <stdexcept>

namespace shell {

std::unique_ptr<Backend> make_platform_backend(const std::vector<std::string>&) {
  return std::make_unique<win32::Win32Backend>();
}

namespace win32 {

namespace {

constexpr const wchar_t* kMessageWindowClass = L"MovraDownloaderMainQueue";
constexpr UINT kDrainMessage = WM_APP + 1;

} // namespace

std::wstring web_view_data_folder(const std::string& identifier) {
  CoTaskMemory<wchar_t> local;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, local.put())))
    throw std::runtime_error("the user's local application-data folder is unknown");
  return std::wstring(local.get()) + L"\\" + movra::platform::widen(identifier);
}

// A message-only window: unlike thread messages, its messages are also dispatched while a modal
// dialog runs its own loop.
void Win32Backend::create_message_window() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = wake_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kMessageWindowClass;
  RegisterClassExW(&window_class);
  const HWND window = CreateWindowExW(0, kMessageWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window)
    throw std::runtime_error("cannot create the main loop's message window");
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(core_.load()));
  message_window_ = window;
}

LRESULT CALLBACK Win32Backend::wake_procedure(HWND hwnd, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  if (message != kDrainMessage)
    return DefWindowProcW(hwnd, message, wparam, lparam);
  if (auto* core = reinterpret_cast<AppCore*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
    core->main_queue().drain();
  return 0;
}

void Win32Backend::wake() {
  // Before the loop runs nobody listens; run() drains what was posted until then.
  if (const HWND window = message_window_.load())
    PostMessageW(window, kDrainMessage, 0, 0);
}

void Win32Backend::run(AppHandle app) {
  // WebView2 and the shell's dialogs want a single-threaded apartment on the UI thread.
  if (FAILED(OleInitialize(nullptr)))
    throw std::runtime_error("cannot initialise COM on the main thread");
  // Drawn at each monitor's own scale rather than blurred by the system's bitmap stretching;
  // WebView2 follows the window's scale by itself.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  core_ = &app.core();
  create_message_window();
  desktop_.start(app, message_window_.load());
  wake();
  try {
    loader_ = std::make_unique<WebView2Loader>();
  } catch (const WebViewUnavailable& missing) {
    report_webview_unavailable(app.context().product_name, missing.what());
  }
  create_windows(app);
  start_environment(app);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  desktop_.stop();
}

void Win32Backend::create_windows(AppHandle app) {
  for (const WindowConfig& config : app.context().windows) {
    if (!config.create)
      continue;
    windows_.emplace(config.label,
                     std::make_unique<MainWindow>(config, [this] { window_destroyed(); }));
    ++open_windows_;
  }
  if (open_windows_ == 0)
    PostQuitMessage(0);
}

// Closing the last window ends the main loop.
void Win32Backend::window_destroyed() {
  if (--open_windows_ == 0)
    PostQuitMessage(0);
}

void Win32Backend::start_environment(AppHandle app) {
  const std::string& product = app.context().product_name;
  const auto done = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [this, app, product](HRESULT result, ICoreWebView2Environment* environment) {
        if (FAILED(result) || !environment)
          report_webview_unavailable(product, "the WebView2 environment could not be created: " +
                                                  hresult_text(result));
        const auto shared = ComPtr<ICoreWebView2Environment>::share(environment);
        for (auto& [label, window] : windows_)
          window->attach(app, shared, desktop_.page_scripts());
        return S_OK;
      });
  const HRESULT started =
      loader_->create_environment(web_view_data_folder(app.context().identifier), done.get());
  if (FAILED(started))
    report_webview_unavailable(product, "the WebView2 environment could not be created: " +
                                            hresult_text(started));
}

void Win32Backend::evaluate(std::string_view window_label, const std::string& script) {
  if (const auto found = windows_.find(window_label); found != windows_.end())
    found->second->evaluate(script);
}

} // namespace win32
} // namespace shell
