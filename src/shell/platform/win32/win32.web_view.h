#pragma once

#include "shell/core/app_handle.h"
#include "shell/core/context.h"
#include "shell/platform/win32/win32.com.h"
#include "shell/platform/win32/win32.message_bridge.h"
#include "shell/platform/win32/win32.web_resource.h"
#include "shell/platform/win32/win32.webview2.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace shell::win32 {

// What a web view tells its window's owner. Both come on the main queue, after the WebView2
// handler that saw the cause has returned, so the owner may make the web view anew.
struct WebViewEvents {
  // The web view could not be made, or its page could not be started; `detail` says why.
  std::function<void(const std::string& detail)> failed;
  // The web view was made and loads its page.
  std::function<void()> started;
  // The engine's browser process ended, and with it every web view of its environment.
  std::function<void()> browser_exited;
};

// The WebView2 web view that fills a window and shows the app's page: assets served from the
// embedded table, the IPC bridge, and navigation kept on the app origin.
class WebView {
public:
  WebView(AppHandle app, const WindowConfig& config, HWND parent,
          std::vector<std::string> page_scripts);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Makes the web view in `environment`, closing one made before; it finishes later, on the main
  // loop. What happens to it is told to `events`, which belong to that environment.
  void create(ComPtr<ICoreWebView2Environment> environment, WebViewEvents events);

  void resize(const RECT& bounds);
  void parent_moved();
  void set_visible(bool visible);
  void focus();
  // Runs `script` in the page; dropped while the page does not exist yet.
  void evaluate(const std::string& script);
  // Calls a page callback on the channel of the answers to page calls.
  void call_back(const PageCallback& callback);
  void close();

private:
  HRESULT created(unsigned attempt, HRESULT result, ICoreWebView2Controller* controller);
  void fail(const std::string& detail);
  void fail_creation(const std::string& detail);
  void close_controller();
  void configure(const WindowConfig& config);
  using PendingRequest =
      std::pair<ComPtr<ICoreWebView2WebResourceRequestedEventArgs>, ComPtr<ICoreWebView2Deferral>>;

  HRESULT serve_assets();
  void respond(PendingRequest& pending, WebResourceAnswer answer);
  ComPtr<ICoreWebView2WebResourceResponse> make_response(WebResourceAnswer answer);
  void connect_bridge();
  void add_page_scripts();
  void navigate_to_start_page();
  void guard_navigation();
  void refuse_downloads();
  void watch_processes();

  AppHandle app_;
  WindowConfig config_;
  HWND parent_;
  RECT bounds_{};
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
  std::vector<std::string> page_scripts_;
  WebViewEvents events_;
  // Completions of an earlier making are not this one's.
  unsigned attempt_ = 0;
  // A page that loaded since the last reload may be reloaded after its renderer ended.
  bool may_reload_ = false;
  MessageBridge bridge_;
};

} // namespace shell::win32
