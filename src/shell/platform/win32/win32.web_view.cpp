#include "shell/platform/win32/win32.web_view.h"

#include "platform/windows/wide_text.h"
#include "shell/core/app_core.h"
#include "shell/platform/win32/win32.context_menu.h"
#include "shell/platform/win32/win32.loader.h"
#include "shell/platform/win32/win32.origin.h"
#include "shell/platform/win32/win32.page_scripts.h"
#include "shell/platform/win32/win32.resource_stream.h"
#include "shell/platform/win32/win32.user_agent.h"
#include "shell/platform/win32/win32.web_resource.h"
#include "shell/runtime/runtime.h"

#include <shlwapi.h>

#include <memory>

namespace shell::win32 {

namespace {

using movra::platform::narrow;
using movra::platform::widen;

// Texts that WebView2 hands out belong to the caller, who frees them with CoTaskMemFree.
template <class Getter> std::string take_text(Getter get) {
  CoTaskMemory<wchar_t> text;
  if (FAILED(get(text.put())) || !text.get())
    return {};
  return narrow(text.get()).value_or("");
}

COREWEBVIEW2_COLOR colour_of(const Rgba& colour) {
  return {colour.alpha, colour.red, colour.green, colour.blue};
}

template <class Args> void refuse_off_origin(Args* args) {
  const std::string uri = take_text([&](LPWSTR* out) { return args->get_Uri(out); });
  if (!on_app_origin(uri))
    args->put_Cancel(TRUE);
}

} // namespace

WebView::WebView(AppHandle app, const WindowConfig& config, HWND parent,
                 std::vector<std::string> page_scripts)
    : app_(app), config_(config), parent_(parent), page_scripts_(std::move(page_scripts)),
      bridge_(app.core(), config.label) {
  GetClientRect(parent_, &bounds_);
}

WebView::~WebView() {
  close();
}

void WebView::create(ComPtr<ICoreWebView2Environment> environment, WebViewEvents events) {
  close_controller();
  environment_ = std::move(environment);
  events_ = std::move(events);
  may_reload_ = false;
  const unsigned attempt = ++attempt_;
  const auto done = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
      [this, attempt](HRESULT result, ICoreWebView2Controller* controller) {
        return created(attempt, result, controller);
      });
  const HRESULT started = environment_->CreateCoreWebView2Controller(parent_, done.get());
  if (FAILED(started))
    fail("the web view could not be created: " + hresult_text(started));
}

// The documentation names no cause for a failed creation. E_ABORT is what comes when the window
// is closed during it; assumed: whatever fails while the window is gone or going is that close,
// and nothing to report.
HRESULT WebView::created(unsigned attempt, HRESULT result, ICoreWebView2Controller* controller) {
  if (attempt != attempt_ || !parent_ || !IsWindow(parent_)) {
    if (controller)
      controller->Close();
    return S_OK;
  }
  if (FAILED(result) || !controller) {
    fail("the web view could not be created: " + hresult_text(result));
    return S_OK;
  }
  controller_ = ComPtr<ICoreWebView2Controller>::share(controller);
  if (const HRESULT got = controller_->get_CoreWebView2(view_.put()); FAILED(got) || !view_) {
    fail_creation("the web view could not be created: " +
                  hresult_text(FAILED(got) ? got : E_POINTER));
    return S_OK;
  }
  configure(config_);
  // Without the filter and its handler the page's requests would go to the network, where the
  // app's host name may lead anywhere.
  if (const HRESULT served = serve_assets(); FAILED(served)) {
    fail_creation("the page's files could not be served: " + hresult_text(served));
    return S_OK;
  }
  connect_bridge();
  guard_navigation();
  watch_processes();
  controller_->put_Bounds(bounds_);
  controller_->put_IsVisible(!IsIconic(parent_));
  if (GetFocus() == parent_)
    focus();
  add_page_scripts();
  return S_OK;
}

void WebView::fail(const std::string& detail) {
  app_.post_to_main([failed = events_.failed, detail] { failed(detail); });
}

// A web view that is only half set up must not stay: the owner makes a new one or gives up.
void WebView::fail_creation(const std::string& detail) {
  close_controller();
  fail(detail);
}

// A script runs in the documents created after its addition has completed, so the start page is
// loaded only then: earlier, its document could start without the bridge.
void WebView::add_page_scripts() {
  std::vector<std::string> scripts{bridge_script(app_.core().invoke_key())};
  for (const auto& script : page_scripts_)
    scripts.push_back(for_app_top_frame(script));
  const auto left = std::make_shared<std::size_t>(scripts.size());
  for (const auto& script : scripts) {
    const auto added =
        make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
            [this, left, attempt = attempt_](HRESULT result, LPCWSTR) {
              if (attempt != attempt_ || !view_)
                return S_OK;
              if (FAILED(result)) {
                fail("a page script could not be added: " + hresult_text(result));
              } else if (--*left == 0) {
                navigate_to_start_page();
              }
              return S_OK;
            });
    const HRESULT started =
        view_->AddScriptToExecuteOnDocumentCreated(widen(script).c_str(), added.get());
    if (FAILED(started)) {
      fail("a page script could not be added: " + hresult_text(started));
      return;
    }
  }
}

void WebView::navigate_to_start_page() {
  const HRESULT navigated =
      view_->Navigate(widen(std::string(kAppOrigin) + "/" + config_.url).c_str());
  if (FAILED(navigated))
    fail_creation("the page could not be loaded: " + hresult_text(navigated));
  else
    app_.post_to_main(events_.started);
}

// A native program's window: no developer tools, status bar, zoom keys or browser shortcuts, a
// context menu with the editing items only (no Back, Reload, Save as, Print), no swipe between
// pages, no pinch zoom and no form suggestions from earlier entries.
void WebView::configure(const WindowConfig& config) {
  if (auto coloured = controller_.as<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2))
    coloured->put_DefaultBackgroundColor(colour_of(config.background_color));
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(view_->get_Settings(settings.put())))
    return;
  settings->put_AreDevToolsEnabled(FALSE);
  settings->put_IsStatusBarEnabled(FALSE);
  settings->put_IsZoomControlEnabled(FALSE);
  settings->put_AreHostObjectsAllowed(FALSE);
  if (!keep_editing_context_menu(view_.get()))
    settings->put_AreDefaultContextMenusEnabled(FALSE);
  if (auto keys = settings.as<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3))
    keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
  if (auto autofill = settings.as<ICoreWebView2Settings4>(IID_ICoreWebView2Settings4))
    autofill->put_IsGeneralAutofillEnabled(FALSE);
  if (auto pinch = settings.as<ICoreWebView2Settings5>(IID_ICoreWebView2Settings5))
    pinch->put_IsPinchZoomEnabled(FALSE);
  if (auto swipe = settings.as<ICoreWebView2Settings6>(IID_ICoreWebView2Settings6))
    swipe->put_IsSwipeNavigationEnabled(FALSE);
  // Setting the user agent, even to its own value, may clear the runtime's client hints.
  if (auto agent = settings.as<ICoreWebView2Settings2>(IID_ICoreWebView2Settings2)) {
    const std::string current = take_text([&](LPWSTR* out) { return agent->get_UserAgent(out); });
    if (const std::string wanted = user_agent_for_page(current); wanted != current)
      agent->put_UserAgent(widen(wanted).c_str());
  }
}

// Decompressing the larger files takes a while, so it runs on the runtime; WebView2 must be
// answered on the main thread.
HRESULT WebView::serve_assets() {
  const std::wstring filter = widen(std::string(kAppOrigin) + "/*");
  if (const HRESULT filtered = view_->AddWebResourceRequestedFilter(
          filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
      FAILED(filtered))
    return filtered;
  const auto requested = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* raw) {
        auto args = ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::share(raw);
        ComPtr<ICoreWebView2WebResourceRequest> request;
        ComPtr<ICoreWebView2Deferral> deferral;
        if (FAILED(args->get_Request(request.put())) || FAILED(args->GetDeferral(deferral.put()))) {
          // Without a deferral the response counts only when given before the handler returns.
          if (const auto response = make_response(failed_web_resource()))
            args->put_Response(response.get());
          return S_OK;
        }
        std::string url = take_text([&](LPWSTR* out) { return request->get_Uri(out); });
        // The COM objects are used and released on the main thread only: the runtime task
        // carries them in a box that the answer empties there.
        auto pending = std::make_shared<std::pair<decltype(args), decltype(deferral)>>(
            std::move(args), std::move(deferral));
        const AppHandle app = app_;
        app.runtime().spawn([this, app, pending, url = std::move(url)] {
          auto answer = std::make_shared<WebResourceAnswer>(answer_app_request(app, url));
          app.post_to_main([this, pending, answer] { respond(*pending, std::move(*answer)); });
        });
        return S_OK;
      });
  EventRegistrationToken token{};
  return view_->add_WebResourceRequested(requested.get(), &token);
}

// WebView2 raises this event only for the top frame's messages; the source and the key do the
// rest of the checks, as on Linux.
void WebView::connect_bridge() {
  const auto received = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      IID_ICoreWebView2WebMessageReceivedEventHandler,
      [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        CoTaskMemory<wchar_t> message;
        if (FAILED(args->TryGetWebMessageAsString(message.put())) || !message.get())
          return S_OK;
        const std::string source = take_text([&](LPWSTR* out) { return args->get_Source(out); });
        // The answer may come after the window has gone; the view is looked up only then, and
        // no WebView2 object is held by a task that another thread could release.
        bridge_.receive(narrow(message.get()).value_or(""), source,
                        [this](const std::string& answer) {
                          if (view_)
                            view_->PostWebMessageAsJson(widen(answer).c_str());
                        });
        return S_OK;
      });
  EventRegistrationToken token{};
  view_->add_WebMessageReceived(received.get(), &token);
}

// The window shows the app's own page only: other origins are refused in every frame, and new
// windows are never opened from it (links leave through the opener's click script).
void WebView::guard_navigation() {
  EventRegistrationToken token{};
  const auto navigating = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        refuse_off_origin(args);
        return S_OK;
      });
  view_->add_NavigationStarting(navigating.get(), &token);
  view_->add_FrameNavigationStarting(navigating.get(), &token);
  const auto new_window = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
      IID_ICoreWebView2NewWindowRequestedEventHandler,
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        args->put_Handled(TRUE);
        return S_OK;
      });
  view_->add_NewWindowRequested(new_window.get(), &token);
  refuse_downloads();
}

// Files are fetched by the program's own downloads; one that the engine starts (a link with a
// download attribute, a page answered as an attachment) would appear in the engine's own download
// list, which belongs to a browser.
void WebView::refuse_downloads() {
  const auto downloads = view_.as<ICoreWebView2_4>(IID_ICoreWebView2_4);
  if (!downloads)
    return;
  const auto starting = make_handler<ICoreWebView2DownloadStartingEventHandler>(
      IID_ICoreWebView2DownloadStartingEventHandler,
      [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
        args->put_Cancel(TRUE);
        return S_OK;
      });
  EventRegistrationToken token{};
  downloads->add_DownloadStarting(starting.get(), &token);
}

// Completing the deferral without a response would send the request to the network.
// A renderer that ends leaves the engine's error page, which offers no way back with the
// browser keys off; the page keeps its state in local storage, so a reload brings it back. Only
// once per page that loaded, so that a page that kills its renderer while loading is not
// reloaded for ever. A browser process that ends takes the web view with it: the window stays
// white until a new environment and controller are made. An unresponsive renderer is left to
// the user's patience; the documentation leaves that choice to the program.
void WebView::watch_processes() {
  EventRegistrationToken token{};
  const auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler>(
      IID_ICoreWebView2ProcessFailedEventHandler,
      [this, attempt = attempt_](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
        if (attempt != attempt_ || FAILED(args->get_ProcessFailedKind(&kind)))
          return S_OK;
        if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED)
          app_.post_to_main(events_.browser_exited);
        else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED && may_reload_ &&
                 view_) {
          may_reload_ = false;
          view_->Reload();
        }
        return S_OK;
      });
  view_->add_ProcessFailed(failed.get(), &token);
  const auto completed = make_handler<ICoreWebView2NavigationCompletedEventHandler>(
      IID_ICoreWebView2NavigationCompletedEventHandler,
      [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
        BOOL success = FALSE;
        if (SUCCEEDED(args->get_IsSuccess(&success)) && success)
          may_reload_ = true;
        return S_OK;
      });
  view_->add_NavigationCompleted(completed.get(), &token);
}

void WebView::respond(PendingRequest& pending, WebResourceAnswer answer) {
  auto [args, deferral] = std::move(pending);
  auto response = make_response(std::move(answer));
  if (!response)
    response = make_response(failed_web_resource());
  if (response)
    args->put_Response(response.get());
  deferral->Complete();
}

// An answer without a body goes without a stream, so that the failure answer needs no stream,
// whose making may be what failed. The documentation does not say whether a null stream is
// taken; assumed: it is, as a response without a body. WebView2 reads the stream on a thread of
// its own, so it is one that may be used there (see make_resource_stream).
ComPtr<ICoreWebView2WebResourceResponse> WebView::make_response(WebResourceAnswer answer) {
  ComPtr<IStream> body;
  if (answer.stream) {
    body = make_resource_stream(std::move(answer.stream));
  } else if (!answer.body.empty()) {
    const auto length = answer.body.size();
    body = make_resource_stream(bytes_resource(std::move(answer.body)), length);
  }
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (FAILED(environment_->CreateWebResourceResponse(body.get(), answer.status,
                                                     answer.reason.c_str(), answer.headers.c_str(),
                                                     response.put())))
    return {};
  return response;
}

void WebView::resize(const RECT& bounds) {
  bounds_ = bounds;
  if (controller_)
    controller_->put_Bounds(bounds);
}

void WebView::parent_moved() {
  if (controller_)
    controller_->NotifyParentWindowPositionChanged();
}

// A minimised window's page need not render.
void WebView::set_visible(bool visible) {
  if (controller_)
    controller_->put_IsVisible(visible);
}

void WebView::focus() {
  if (controller_)
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void WebView::evaluate(const std::string& script) {
  if (view_)
    view_->ExecuteScript(widen(script).c_str(), nullptr);
}

void WebView::call_back(const PageCallback& callback) {
  if (view_)
    view_->PostWebMessageAsJson(widen(MessageBridge::callback_message(callback)).c_str());
}

void WebView::close() {
  parent_ = nullptr;
  close_controller();
}

void WebView::close_controller() {
  if (controller_)
    controller_->Close();
  view_.reset();
  controller_.reset();
}

} // namespace shell::win32
