#include "shell/platform/win32/win32.backend.h"

#include "platform/windows/wide_text.h"
#include "shell/core/app_core.h"
#include "shell/core/context.h"
#include "shell/platform/win32/win32.app_user_model.h"
#include "shell/platform/win32/win32.dpi_awareness.h"
#include "shell/platform/win32/win32.unavailable.h"
#include "shell/runtime/runtime.h"

#include <ole2.h>
#include <shlobj.h>

#include <stdexcept>

namespace shell {

std::unique_ptr<Backend> make_platform_backend(const std::vector<std::string>&) {
  return std::make_unique<win32::Win32Backend>();
}

namespace win32 {

namespace {

// How long the program's end waits for the web view's browser processes to end, and how long the
// processes of a failed browser are given before a new environment is made without the event.
// The runtime documents no bound; a browser shuts down within a few seconds.
constexpr std::chrono::seconds kBrowserExitWait{5};

} // namespace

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
  // Either may fail on an older system, which then falls back on its own: the task bar groups
  // by the runtime's identifier, and the system stretches the windows. The program writes no log.
  set_app_user_model_id(app.context().identifier);
  // Before any window: OleInitialize already makes one of its own.
  make_per_monitor_dpi_aware();
  // WebView2 and the shell's dialogs want a single-threaded apartment on the UI thread.
  if (FAILED(OleInitialize(nullptr)))
    throw std::runtime_error("cannot initialise COM on the main thread");
  create_loop_window(app);
  desktop_.start(app, owned_loop_window_->hwnd());
  wake();
  try {
    loader_ = std::make_unique<WebView2Loader>();
  } catch (const WebViewUnavailable& missing) {
    report_webview_unavailable(app.context().product_name, WebViewTrouble::missing, missing.what());
  }
  create_windows(app);
  start_environment(app);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  desktop_.stop();
  wait_for_browser_exit();
}

void Win32Backend::quit() {
  for (auto& [label, window] : windows_)
    window->close();
}

// The windows are gone, and with them the web views; their browser processes end soon after and
// let go of the profile only then. A program started again at once (by the user, or by the
// installer of an update) finds the profile free when this one ends after them.
void Win32Backend::wait_for_browser_exit() {
  const auto deadline = std::chrono::steady_clock::now() + kBrowserExitWait;
  while (browser_running_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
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
  environment_.reset();
  browser_running_ = false;
  awaiting_browser_exit_ = false;
  const auto done = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [this, app, generation](HRESULT result, ICoreWebView2Environment* environment) {
        if (FAILED(result) || !environment)
          creation_failed(app, generation,
                          "the WebView2 environment could not be created: " + hresult_text(result));
        else
          environment_created(app, generation,
                              ComPtr<ICoreWebView2Environment>::share(environment));
        return S_OK;
      });
  const HRESULT started =
      loader_->create_environment(web_view_data_folder(app.context().identifier), done.get());
  if (FAILED(started))
    creation_failed(app, generation,
                    "the WebView2 environment could not be created: " + hresult_text(started));
}

void Win32Backend::environment_created(AppHandle app, unsigned generation,
                                       ComPtr<ICoreWebView2Environment> environment) {
  if (generation != environment_generation_)
    return;
  environment_ = environment;
  watch_browser_exit(app, generation);
  for (auto& [label, window] : windows_)
    window->attach(app, environment, desktop_.page_scripts(), web_view_events(app, generation));
}

// The runtime documents BrowserProcessExited as the moment the profile is free again. A runtime
// too old to raise it leaves nothing to wait for; the retries cover a profile still in use.
void Win32Backend::watch_browser_exit(AppHandle app, unsigned generation) {
  const auto watched = environment_.as<ICoreWebView2Environment5>(IID_ICoreWebView2Environment5);
  if (!watched)
    return;
  const auto exited = make_handler<ICoreWebView2BrowserProcessExitedEventHandler>(
      IID_ICoreWebView2BrowserProcessExitedEventHandler,
      [this, app, generation](ICoreWebView2Environment*,
                              ICoreWebView2BrowserProcessExitedEventArgs*) {
        browser_process_exited(app, generation);
        return S_OK;
      });
  EventRegistrationToken token{};
  browser_running_ = SUCCEEDED(watched->add_BrowserProcessExited(exited.get(), &token));
}

WebViewEvents Win32Backend::web_view_events(AppHandle app, unsigned generation) {
  WebViewEvents events;
  events.failed = [this, app, generation](const std::string& detail) {
    creation_failed(app, generation, detail);
  };
  events.started = [this] { retry_.succeeded(); };
  events.browser_exited = [this, app, generation] { browser_failed(app, generation); };
  return events;
}

// Every web view of the environment is gone with its browser process. A new environment made
// before the old processes have ended finds the profile in use, so it waits for
// BrowserProcessExited; should that not come, for a while at most.
void Win32Backend::browser_failed(AppHandle app, unsigned generation) {
  if (generation != environment_generation_ || closing() || awaiting_browser_exit_)
    return;
  if (!browser_running_) {
    start_environment(app);
    return;
  }
  awaiting_browser_exit_ = true;
  app.runtime().after(kBrowserExitWait, [this, app, generation] {
    app.post_to_main([this, app, generation] {
      if (generation == environment_generation_ && awaiting_browser_exit_ && !closing())
        start_environment(app);
    });
  });
}

void Win32Backend::browser_process_exited(AppHandle app, unsigned generation) {
  if (generation != environment_generation_)
    return;
  browser_running_ = false;
  if (!awaiting_browser_exit_)
    return;
  awaiting_browser_exit_ = false;
  // Not inside the old environment's own event handler.
  app.post_to_main([this, app, generation] {
    if (generation == environment_generation_ && !closing())
      start_environment(app);
  });
}

// A runtime whose earlier browser processes still hold the profile refuses for a while, so a
// failure is tried again after growing delays; only failures that last are reported, as a
// runtime that would not start. Failures of an environment given up already, or while the
// program closes, are not counted.
void Win32Backend::creation_failed(AppHandle app, unsigned generation, const std::string& detail) {
  if (generation != environment_generation_ || closing())
    return;
  const auto delay = retry_.after_failure(CreationRetry::Clock::now());
  if (!delay)
    report_webview_unavailable(app.context().product_name, WebViewTrouble::not_starting, detail);
  const unsigned given_up = ++environment_generation_;
  app.runtime().after(*delay, [this, app, given_up] {
    app.post_to_main([this, app, given_up] {
      if (given_up == environment_generation_ && !closing())
        start_environment(app);
    });
  });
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
