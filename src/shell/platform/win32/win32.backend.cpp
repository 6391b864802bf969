#include "shell/platform/win32/win32.backend.h"

#include "platform/windows/wide_text.h"
#include "shell/core/app_core.h"
#include "shell/core/context.h"
#include "shell/platform/win32/win32.app_user_model.h"
#include "shell/platform/win32/win32.dpi_awareness.h"
#include "shell/platform/win32/win32.unavailable.h"

#include <ole2.h>
#include <shlobj.h>

#include <stdexcept>

namespace shell {

std::unique_ptr<Backend> make_platform_backend(const std::vector<std::string>&) {
  return std::make_unique<win32::Win32Backend>();
}

namespace win32 {

std::wstring web_view_data_folder(const std::string& identifier) {
  CoTaskMemory<wchar_t> local;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, local.put())))
    throw std::runtime_error("the user's local application-data folder is unknown");
  return std::wstring(local.get()) + L"\\" + movra::platform::widen(identifier);
}

void Win32Backend::wake() {
  // Before the loop runs nobody listens; run() drains what was posted until then.
  if (LoopWindow* window = loop_window_.load())
    window->wake();
}

void Win32Backend::create_loop_window(AppHandle app) {
  AppCore* core = &app.core();
  owned_loop_window_ = std::make_unique<LoopWindow>(LoopWindow::Events{
      [core] { core->main_queue().drain(); }, [this] { desktop_.taskbar_created(); },
      [this](WPARAM wparam, LPARAM lparam) { desktop_.notification_icon_event(wparam, lparam); }});
  loop_window_ = owned_loop_window_.get();
}

void Win32Backend::run(AppHandle app) {
  if (FAILED(set_app_user_model_id(app.context().identifier)))
    write_to_standard_error("the task bar does not know the program by its identifier\n");
  // Before any window: OleInitialize already makes one of its own.
  if (make_per_monitor_dpi_aware() != DPI_AWARENESS_PER_MONITOR_AWARE)
    write_to_standard_error("the windows are not drawn at each monitor's scale; the system "
                            "stretches them\n");
  // WebView2 and the shell's dialogs want a single-threaded apartment on the UI thread.
  if (FAILED(OleInitialize(nullptr)))
    throw std::runtime_error("cannot initialise COM on the main thread");
  create_loop_window(app);
  desktop_.start(app, owned_loop_window_->hwnd());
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
  const unsigned generation = ++environment_generation_;
  const auto done = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [this, app, generation](HRESULT result, ICoreWebView2Environment* environment) {
        if (FAILED(result) || !environment) {
          creation_failed(app, generation,
                          "the WebView2 environment could not be created: " + hresult_text(result));
          return S_OK;
        }
        const auto shared = ComPtr<ICoreWebView2Environment>::share(environment);
        for (auto& [label, window] : windows_)
          window->attach(app, shared, desktop_.page_scripts(), web_view_events(app, generation));
        return S_OK;
      });
  const HRESULT started =
      loader_->create_environment(web_view_data_folder(app.context().identifier), done.get());
  if (FAILED(started))
    creation_failed(app, generation,
                    "the WebView2 environment could not be created: " + hresult_text(started));
}

WebViewEvents Win32Backend::web_view_events(AppHandle app, unsigned generation) {
  WebViewEvents events;
  events.failed = [this, app, generation](const std::string& detail) {
    creation_failed(app, generation, detail);
  };
  events.started = [this] { retried_ = false; };
  events.browser_exited = [this, app, generation] {
    if (generation == environment_generation_)
      start_environment(app);
  };
  return events;
}

// A runtime that was being updated, or a browser process that did not come up, may work at the
// next try; the second failure in a row is reported as the runtime missing. Failures of an
// environment given up already are not counted again.
void Win32Backend::creation_failed(AppHandle app, unsigned generation, const std::string& detail) {
  if (generation != environment_generation_)
    return;
  if (retried_)
    report_webview_unavailable(app.context().product_name, detail);
  retried_ = true;
  start_environment(app);
}

void Win32Backend::evaluate(std::string_view window_label, const std::string& script) {
  if (const auto found = windows_.find(window_label); found != windows_.end())
    found->second->evaluate(script);
}

// Answers to page calls travel as web messages, and WebView2 documents no order between those and
// scripts run with ExecuteScript: callbacks go as web messages too.
void Win32Backend::call_back(const PageCallback& callback) {
  if (const auto found = windows_.find(callback.window_label); found != windows_.end())
    found->second->call_back(callback);
}

} // namespace win32
} // namespace shell
