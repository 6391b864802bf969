#pragma once

#include "shell/core/backend.h"
#include "shell/platform/win32/win32.creation_retry.h"
#include "shell/platform/win32/win32.desktop.h"
#include "shell/platform/win32/win32.loader.h"
#include "shell/platform/win32/win32.loop_window.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace shell::win32 {

class Win32Backend : public Backend {
public:
  void wake() override;
  void run(AppHandle app) override;
  void quit() override;
  void evaluate(std::string_view window_label, const std::string& script) override;
  void call_back(const PageCallback& callback) override;
  Desktop& desktop() override { return desktop_; }

private:
  void create_loop_window(AppHandle app);
  void create_windows(AppHandle app);
  void start_environment(AppHandle app);
  void environment_created(AppHandle app, unsigned generation,
                           ComPtr<ICoreWebView2Environment> environment);
  void watch_browser_exit(AppHandle app, unsigned generation);
  WebViewEvents web_view_events(AppHandle app, unsigned generation);
  void browser_failed(AppHandle app, unsigned generation);
  void browser_process_exited(AppHandle app, unsigned generation);
  void creation_failed(AppHandle app, unsigned generation, const std::string& detail);
  void wait_for_browser_exit();
  bool closing() const { return open_windows_ == 0; }
  void window_destroyed();

  std::unique_ptr<LoopWindow> owned_loop_window_;
  // wake() comes from any thread.
  std::atomic<LoopWindow*> loop_window_{nullptr};
  std::unique_ptr<WebView2Loader> loader_;
  WindowMap windows_;
  std::size_t open_windows_ = 0;
  // Each new environment counts one up; the web views' events name the one they belong to.
  unsigned environment_generation_ = 0;
  // The latest environment that was made, kept for its BrowserProcessExited.
  ComPtr<ICoreWebView2Environment> environment_;
  // Until BrowserProcessExited, its browser processes may still hold the profile.
  bool browser_running_ = false;
  // Its browser process failed, and a new environment is to be made once they have all ended.
  bool awaiting_browser_exit_ = false;
  CreationRetry retry_;
  Win32Desktop desktop_{windows_};
};

// Where the web view keeps its profile, and with it the page's local storage: the folder named
// by the identifier in the user's local application data.
std::wstring web_view_data_folder(const std::string& identifier);

} // namespace shell::win32
