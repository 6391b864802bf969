#include "standin.web_view.h"

#include "standin.filter.h"
#include "standin.runtime.h"

namespace standin {

namespace {

// The runtime's own user agent on Windows, for a driver that names none.
constexpr std::wstring_view kWindowsUserAgent =
    L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    L"Chrome/156.0.0.0 Safari/537.36 Edg/156.0.0.0";

// How long the lateAddScript fault holds AddScript calls when no navigation completes.
constexpr UINT kLateScriptMs = 1000;

// A fault switch of its own (protocol.md): AddWebResourceRequestedFilter fails and adds nothing.
constexpr std::string_view kFailFilterRegistration = "failFilterRegistration";

void send(Json message) {
  runtime().link().send(message);
}

} // namespace

WebView::WebView(ComPtr<Environment> environment, std::wstring user_agent)
    : environment_(std::move(environment)),
      settings_(make<Settings>(user_agent.empty() ? std::wstring(kWindowsUserAgent)
                                                  : std::move(user_agent))) {}

bool WebView::answers(REFIID iid) const {
  return is_one_of(iid, {&IID_ICoreWebView2, &IID_ICoreWebView2_2, &IID_ICoreWebView2_3,
                         &IID_ICoreWebView2_4, &IID_ICoreWebView2_5, &IID_ICoreWebView2_6,
                         &IID_ICoreWebView2_7, &IID_ICoreWebView2_8, &IID_ICoreWebView2_9,
                         &IID_ICoreWebView2_10, &IID_ICoreWebView2_11});
}

HRESULT WebView::usable() const {
  if (!runtime().ui().on_ui_thread())
    return RPC_E_WRONG_THREAD;
  return closed_ ? kInvalidState : S_OK;
}

void WebView::close() {
  if (closed_)
    return;
  closed_ = true;
  controller_ = nullptr;
  held_scripts_.clear();
  runtime().forget(this);
  navigation_starting_.clear();
  content_loading_.clear();
  source_changed_.clear();
  history_changed_.clear();
  navigation_completed_.clear();
  frame_navigation_starting_.clear();
  frame_navigation_completed_.clear();
  script_dialog_opening_.clear();
  permission_requested_.clear();
  process_failed_.clear();
  web_message_received_.clear();
  new_window_requested_.clear();
  document_title_changed_.clear();
  full_screen_changed_.clear();
  web_resource_requested_.clear();
  window_close_requested_.clear();
  web_resource_response_received_.clear();
  dom_content_loaded_.clear();
  frame_created_.clear();
  download_starting_.clear();
  close_additions();
}

HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  return hand_out(settings_, settings);
}

HRESULT WebView::get_Source(LPWSTR* uri) {
  return hand_out(source_, uri);
}

HRESULT WebView::Navigate(LPCWSTR uri) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  if (!uri)
    return E_POINTER;
  source_ = uri;
  send({{"op", "navigate"}, {"url", utf8(uri)}});
  return S_OK;
}

// The script is in force for documents created after its completion handler was called; a
// navigation started before that may create its document without it (the lateAddScript fault
// makes that so).
HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  if (!script)
    return E_POINTER;
  const auto self = ComPtr<WebView>::share(this);
  auto registration = [self, text = utf8(script), done = ScriptAdded::share(handler)] {
    self->add_script(text, done);
  };
  if (!runtime().fault(kLateAddScript)) {
    registration();
    return S_OK;
  }
  if (held_scripts_.empty())
    runtime().ui().after(kLateScriptMs, [self] { self->release_held_scripts(); });
  held_scripts_.push_back(std::move(registration));
  return S_OK;
}

void WebView::add_script(std::string script, ScriptAdded done) {
  runtime().link().call({{"op", "addScript"}, {"script", std::move(script)}},
                        [self = ComPtr<WebView>::share(this), done](const Json& answer) {
                          if (!done || self->closed_)
                            return;
                          if (answer.value("ok", false))
                            done->Invoke(S_OK, wide(answer.value("scriptId", "")).c_str());
                          else
                            done->Invoke(E_FAIL, nullptr);
                        });
}

void WebView::release_held_scripts() {
  auto held = std::move(held_scripts_);
  held_scripts_.clear();
  for (auto& registration : held)
    registration();
}

HRESULT WebView::ExecuteScript(LPCWSTR script,
                               ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  if (!script)
    return E_POINTER;
  using Done = ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>;
  runtime().link().call(
      {{"op", "executeScript"}, {"script", utf8(script)}},
      [self = ComPtr<WebView>::share(this), done = Done::share(handler)](const Json& answer) {
        if (!done || self->closed_)
          return;
        if (answer.value("ok", false))
          done->Invoke(S_OK, wide(answer.value("resultJson", "null")).c_str());
        else
          done->Invoke(E_FAIL, nullptr);
      });
  return S_OK;
}

HRESULT WebView::Reload() {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  send({{"op", "reload"}});
  return S_OK;
}

// Goes to whichever document is current when the message arrives, as with the runtime: an
// answer to a call of the document before a reload reaches the new one.
HRESULT WebView::PostWebMessageAsJson(LPCWSTR json) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  if (!json)
    return E_POINTER;
  const std::string text = utf8(json);
  if (!Json::accept(text))
    return E_INVALIDARG;
  send({{"op", "postJson"}, {"json", text}});
  return S_OK;
}

HRESULT WebView::PostWebMessageAsString(LPCWSTR text) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  if (!text)
    return E_POINTER;
  send({{"op", "postString"}, {"text", utf8(text)}});
  return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilter(const LPCWSTR uri,
                                               const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  if (!uri)
    return E_POINTER;
  if (runtime().fault(kFailFilterRegistration))
    return E_OUTOFMEMORY;
  filters_.push_back({uri, context});
  send({{"op", "addFilter"}, {"uri", utf8(uri)}, {"context", context_name(context)}});
  return S_OK;
}

HRESULT WebView::get_Environment(ICoreWebView2Environment** environment) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  return hand_out(environment_, environment);
}

HRESULT WebView::get_IsSuspended(BOOL* suspended) {
  return hand_out<BOOL>(FALSE, suspended);
}

// What the program does not use is not stood in for, and says so to any caller.
HRESULT WebView::NavigateToString(LPCWSTR) {
  return E_NOTIMPL;
}

HRESULT WebView::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) {
  return E_NOTIMPL;
}

HRESULT WebView::CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                                ICoreWebView2CapturePreviewCompletedHandler*) {
  return E_NOTIMPL;
}

HRESULT
WebView::CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR,
                                    ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) {
  return E_NOTIMPL;
}

HRESULT WebView::get_BrowserProcessId(UINT32*) {
  return E_NOTIMPL;
}

HRESULT WebView::get_CanGoBack(BOOL*) {
  return E_NOTIMPL;
}

HRESULT WebView::get_CanGoForward(BOOL*) {
  return E_NOTIMPL;
}

HRESULT WebView::GoBack() {
  return E_NOTIMPL;
}

HRESULT WebView::GoForward() {
  return E_NOTIMPL;
}

HRESULT WebView::GetDevToolsProtocolEventReceiver(LPCWSTR,
                                                  ICoreWebView2DevToolsProtocolEventReceiver**) {
  return E_NOTIMPL;
}

HRESULT WebView::Stop() {
  return E_NOTIMPL;
}

HRESULT WebView::get_DocumentTitle(LPWSTR*) {
  return E_NOTIMPL;
}

HRESULT WebView::AddHostObjectToScript(LPCWSTR, VARIANT*) {
  return E_NOTIMPL;
}

HRESULT WebView::RemoveHostObjectFromScript(LPCWSTR) {
  return E_NOTIMPL;
}

HRESULT WebView::OpenDevToolsWindow() {
  return E_NOTIMPL;
}

HRESULT WebView::get_ContainsFullScreenElement(BOOL*) {
  return E_NOTIMPL;
}

HRESULT WebView::RemoveWebResourceRequestedFilter(const LPCWSTR,
                                                  const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) {
  return E_NOTIMPL;
}

HRESULT WebView::NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest*) {
  return E_NOTIMPL;
}

HRESULT WebView::get_CookieManager(ICoreWebView2CookieManager**) {
  return E_NOTIMPL;
}

HRESULT WebView::TrySuspend(ICoreWebView2TrySuspendCompletedHandler*) {
  return E_NOTIMPL;
}

HRESULT WebView::Resume() {
  return E_NOTIMPL;
}

HRESULT WebView::SetVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR,
                                                   COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND) {
  return E_NOTIMPL;
}

HRESULT WebView::ClearVirtualHostNameToFolderMapping(LPCWSTR) {
  return E_NOTIMPL;
}

} // namespace standin
