// What the driver tells of the page, raised as the runtime's events of the web view, and the
// registration of the program's handlers for them.
#include "standin.controller.h"
#include "standin.event_args.h"
#include "standin.filter.h"
#include "standin.runtime.h"
#include "standin.web_view.h"

#include <optional>
#include <stdexcept>

namespace standin {

namespace {

// Maps the driver's three names to the runtime's kinds; any other name, or a missing kind read as
// an empty string, gives nullopt, which on_process_failed turns into an exception.
std::optional<COREWEBVIEW2_PROCESS_FAILED_KIND> failure_kind(const std::string& name) {
  if (name == "browserExited")
    return COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED;
  if (name == "renderExited")
    return COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
  if (name == "renderUnresponsive")
    return COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE;
  return std::nullopt;
}

// The answers to what the driver tells of the page.
void send_answer(Json message) {
  // Every decision the page waits on goes out through here on the runtime's link, carrying the
  // event's id as re.
  runtime().link().send(message);
}

} // namespace

// Shared by every add_ of the web view: a refusal from usable() comes back unchanged, and only a
// successful add records the list's new size under "handler." plus the event name, such as
// handler.ProcessFailed set to 1 after the first handler.
template <class Handler>
HRESULT WebView::add(std::string_view event, EventList<Handler>& list, Handler* handler,
                     EventRegistrationToken* token) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  const HRESULT added = list.add(handler, token);
  if (SUCCEEDED(added))
    runtime().record("handler." + std::string(event), list.size());
  return added;
}

// Once closed_ is set, removal reports S_OK and records nothing; before that the size is recorded
// after every removal, even of a token not in the list. This checks closed_ rather than usable().
template <class Handler>
HRESULT WebView::remove(std::string_view event, EventList<Handler>& list,
                        EventRegistrationToken token) {
  if (closed_)
    return S_OK;
  list.remove(token);
  runtime().record("handler." + std::string(event), list.size());
  return S_OK;
}

void WebView::receive(const Json& event) {
  // Keeps the view referenced until dispatch ends, so a handler that lets go of the last outside
  // reference cannot free it while it is still raising.
  const auto self = ComPtr<WebView>::share(this);
  // An event with no ev, or one not named below, is dropped with no answer.
  const std::string kind = event.value("ev", "");
  if (kind == "request")
    on_request(event);
  else if (kind == "webMessage")
    on_web_message(event);
  else if (kind == "navigationStarting")
    on_navigation_starting(event);
  else if (kind == "navigationCompleted")
    on_navigation_completed(event);
  else if (kind == "newWindow")
    on_new_window(event);
  else if (kind == "downloadStarting")
    on_download_starting(event);
  else if (kind == "processFailed")
    on_process_failed(event);
  else if (kind == "contextMenu")
    on_context_menu(event);
}

// A request that no filter of the program covers goes on unseen, as with the runtime; the
// answer waits for the handlers' deferrals. No response means the request goes to the network.
void WebView::on_request(const Json& event) {
  // The driver's id, or null when it has none, is echoed as re in the answer.
  const Json re = event.value("id", Json());
  const auto context = context_named(event.value("resourceType", ""));
  const auto args = make<WebResourceRequestedArgs>(make<WebResourceRequest>(event), context);
  // The gate below runs whether or not a filter covered the request, so an uncovered one is still
  // answered, with none, and its handlers never see it.
  if (filtered(wide(event.value("uri", "")), context))
    web_resource_requested_.raise(static_cast<ICoreWebView2*>(this), args.get());
  // Fires once the handlers have returned and any deferral has completed; the test sees no respond
  // within 100 ms until its deferral's Complete.
  args->gate().handlers_returned([args, re] {
    if (ICoreWebView2WebResourceResponse* response = args->response())
      send_response(re, response);
    else
      send_answer({{"op", "respond"}, {"re", re}, {"none", true}});
  });
}

// A filter covers a request when its pattern matches the uri and either context is ALL or both are
// the same: a filter for IMAGE covers an IMAGE request and an ALL one, but not a SCRIPT one. The
// first covering filter ends the scan.
bool WebView::filtered(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const {
  for (const Filter& filter : filters_)
    if (matches_pattern(filter.pattern, uri) &&
        (filter.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL ||
         context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.context == context))
      return true;
  return false;
}

void WebView::on_web_message(const Json& event) {
  // text stays empty unless string is present and a JSON string, so a null string, as sent with an
  // object message, leaves TryGetWebMessageAsString failing in the test's handler.
  std::optional<std::wstring> text;
  if (const auto string = event.find("string"); string != event.end() && string->is_string())
    text = wide(string->get<std::string>());
  const auto args = make<WebMessageReceivedArgs>(wide(event.value("source", "")),
                                                 wide(event.value("json", "null")), text);
  web_message_received_.raise(static_cast<ICoreWebView2*>(this), args.get());
}

void WebView::on_navigation_starting(const Json& event) {
  // A missing topFrame counts as the top frame.
  const bool top_frame = event.value("topFrame", true);
  const std::wstring uri = wide(event.value("uri", ""));
  // navigation_id_ goes up before the args are made, so each start gets the next id and
  // on_navigation_completed reuses the latest one.
  const auto args = make<NavigationStartingArgs>(
      uri, event.value("userInitiated", false), event.value("redirected", false), ++navigation_id_);
  auto& list = top_frame ? navigation_starting_ : frame_navigation_starting_;
  list.raise(static_cast<ICoreWebView2*>(this), args.get());
  // Source moves only for a top-frame navigation that no handler cancelled; a refused one leaves
  // get_Source at the earlier uri.
  if (top_frame && !args->cancelled())
    source_ = uri;
  // The decision goes out right after the raise, with no gate to wait on.
  send_answer({{"op", "navigationDecision"},
               {"re", event.value("id", Json())},
               {"cancel", args->cancelled()}});
}

// A document that a navigation created is there once the navigation completes: AddScript calls
// held back until then take effect only for later documents.
void WebView::on_navigation_completed(const Json& event) {
  // Completion reuses the latest starting id rather than one from the driver; a missing success
  // counts as true.
  const auto args = make<NavigationCompletedArgs>(event.value("success", true), navigation_id_);
  navigation_completed_.raise(static_cast<ICoreWebView2*>(this), args.get());
  // Held scripts go to the driver only here, after the completion's handlers, so the late
  // AddScript test sees no addScript until it sends navigationCompleted.
  release_held_scripts();
}

void WebView::on_new_window(const Json& event) {
  const Json re = event.value("id", Json());
  // userInitiated defaults to true here, where navigationStarting defaults it to false.
  const auto args = make<NewWindowRequestedArgs>(wide(event.value("uri", "")),
                                                 event.value("userInitiated", true));
  new_window_requested_.raise(static_cast<ICoreWebView2*>(this), args.get());
  // Waits on the gate like a request; handled tells the driver whether a handler set Handled.
  args->gate().handlers_returned([args, re] {
    send_answer({{"op", "newWindowDecision"}, {"re", re}, {"handled", args->handled()}});
  });
}

void WebView::on_download_starting(const Json& event) {
  const Json re = event.value("id", Json());
  // Only resultFilePath is read from the event; a uri sent with it is not used.
  const auto args = make<DownloadStartingArgs>(wide(event.value("resultFilePath", "")));
  download_starting_.raise(static_cast<ICoreWebView2*>(this), args.get());
  // Both cancel and handled go back together, once the gate fires.
  args->gate().handlers_returned([args, re] {
    send_answer({{"op", "downloadDecision"},
                 {"re", re},
                 {"cancel", args->cancelled()},
                 {"handled", args->handled()}});
  });
}

// When the browser process has gone, the runtime closes every web view of it after telling the
// program, and the environment is of no further use.
void WebView::on_process_failed(const Json& event) {
  const auto kind = failure_kind(event.value("kind", ""));
  // Throws invalid_argument with the whole event dumped into the message, before any handler runs.
  if (!kind)
    throw std::invalid_argument("unknown process failure " + event.dump());
  const auto args = make<ProcessFailedArgs>(*kind);
  process_failed_.raise(static_cast<ICoreWebView2*>(this), args.get());
  // Render exits and hangs end after the handlers; the view stays usable, and the test reloads it
  // afterwards.
  if (*kind != COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED)
    return;
  // Environment, then controller, are told only after the handlers, so ProcessFailed comes first
  // and the test sees failed before exited.
  environment_->browser_exited();
  // Read once into a local and skipped when no controller is attached.
  if (Controller* controller = controller_)
    controller->browser_exited();
}

// Each add_/remove_ pair below forwards with the event's interface name, which becomes the
// recorded key; the driver and tests read keys such as handler.DownloadStarting, so a changed name
// changes what they see.
HRESULT WebView::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                        EventRegistrationToken* token) {
  return add("NavigationStarting", navigation_starting_, handler, token);
}

HRESULT WebView::remove_NavigationStarting(EventRegistrationToken token) {
  return remove("NavigationStarting", navigation_starting_, token);
}

HRESULT WebView::add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                    EventRegistrationToken* token) {
  return add("ContentLoading", content_loading_, handler, token);
}

HRESULT WebView::remove_ContentLoading(EventRegistrationToken token) {
  return remove("ContentLoading", content_loading_, token);
}

HRESULT WebView::add_SourceChanged(ICoreWebView2SourceChangedEventHandler* handler,
                                   EventRegistrationToken* token) {
  return add("SourceChanged", source_changed_, handler, token);
}

HRESULT WebView::remove_SourceChanged(EventRegistrationToken token) {
  return remove("SourceChanged", source_changed_, token);
}

HRESULT WebView::add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler* handler,
                                    EventRegistrationToken* token) {
  return add("HistoryChanged", history_changed_, handler, token);
}

HRESULT WebView::remove_HistoryChanged(EventRegistrationToken token) {
  return remove("HistoryChanged", history_changed_, token);
}

HRESULT WebView::add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                         EventRegistrationToken* token) {
  return add("NavigationCompleted", navigation_completed_, handler, token);
}

HRESULT WebView::remove_NavigationCompleted(EventRegistrationToken token) {
  return remove("NavigationCompleted", navigation_completed_, token);
}

// Frame navigations keep their own list though they share the top frame's handler type;
// on_navigation_starting picks between the two by topFrame.
HRESULT WebView::add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                             EventRegistrationToken* token) {
  return add("FrameNavigationStarting", frame_navigation_starting_, handler, token);
}

HRESULT WebView::remove_FrameNavigationStarting(EventRegistrationToken token) {
  return remove("FrameNavigationStarting", frame_navigation_starting_, token);
}

HRESULT WebView::add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                              EventRegistrationToken* token) {
  return add("FrameNavigationCompleted", frame_navigation_completed_, handler, token);
}

HRESULT WebView::remove_FrameNavigationCompleted(EventRegistrationToken token) {
  return remove("FrameNavigationCompleted", frame_navigation_completed_, token);
}

HRESULT WebView::add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* handler,
                                         EventRegistrationToken* token) {
  return add("ScriptDialogOpening", script_dialog_opening_, handler, token);
}

HRESULT WebView::remove_ScriptDialogOpening(EventRegistrationToken token) {
  return remove("ScriptDialogOpening", script_dialog_opening_, token);
}

HRESULT WebView::add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                         EventRegistrationToken* token) {
  return add("PermissionRequested", permission_requested_, handler, token);
}

HRESULT WebView::remove_PermissionRequested(EventRegistrationToken token) {
  return remove("PermissionRequested", permission_requested_, token);
}

HRESULT WebView::add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                   EventRegistrationToken* token) {
  return add("ProcessFailed", process_failed_, handler, token);
}

HRESULT WebView::remove_ProcessFailed(EventRegistrationToken token) {
  return remove("ProcessFailed", process_failed_, token);
}

HRESULT WebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                        EventRegistrationToken* token) {
  return add("WebMessageReceived", web_message_received_, handler, token);
}

HRESULT WebView::remove_WebMessageReceived(EventRegistrationToken token) {
  return remove("WebMessageReceived", web_message_received_, token);
}

HRESULT WebView::add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                        EventRegistrationToken* token) {
  return add("NewWindowRequested", new_window_requested_, handler, token);
}

HRESULT WebView::remove_NewWindowRequested(EventRegistrationToken token) {
  return remove("NewWindowRequested", new_window_requested_, token);
}

HRESULT WebView::add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                                          EventRegistrationToken* token) {
  return add("DocumentTitleChanged", document_title_changed_, handler, token);
}

HRESULT WebView::remove_DocumentTitleChanged(EventRegistrationToken token) {
  return remove("DocumentTitleChanged", document_title_changed_, token);
}

HRESULT WebView::add_ContainsFullScreenElementChanged(
    ICoreWebView2ContainsFullScreenElementChangedEventHandler* handler,
    EventRegistrationToken* token) {
  // The recorded key is the interface's event name, not the member's.
  return add("ContainsFullScreenElementChanged", full_screen_changed_, handler, token);
}

HRESULT WebView::remove_ContainsFullScreenElementChanged(EventRegistrationToken token) {
  return remove("ContainsFullScreenElementChanged", full_screen_changed_, token);
}

HRESULT WebView::add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                          EventRegistrationToken* token) {
  return add("WebResourceRequested", web_resource_requested_, handler, token);
}

HRESULT WebView::remove_WebResourceRequested(EventRegistrationToken token) {
  return remove("WebResourceRequested", web_resource_requested_, token);
}

HRESULT WebView::add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* handler,
                                          EventRegistrationToken* token) {
  return add("WindowCloseRequested", window_close_requested_, handler, token);
}

HRESULT WebView::remove_WindowCloseRequested(EventRegistrationToken token) {
  return remove("WindowCloseRequested", window_close_requested_, token);
}

HRESULT WebView::add_WebResourceResponseReceived(
    ICoreWebView2WebResourceResponseReceivedEventHandler* handler, EventRegistrationToken* token) {
  return add("WebResourceResponseReceived", web_resource_response_received_, handler, token);
}

HRESULT WebView::remove_WebResourceResponseReceived(EventRegistrationToken token) {
  return remove("WebResourceResponseReceived", web_resource_response_received_, token);
}

HRESULT WebView::add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* handler,
                                      EventRegistrationToken* token) {
  return add("DOMContentLoaded", dom_content_loaded_, handler, token);
}

HRESULT WebView::remove_DOMContentLoaded(EventRegistrationToken token) {
  return remove("DOMContentLoaded", dom_content_loaded_, token);
}

HRESULT WebView::add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* handler,
                                  EventRegistrationToken* token) {
  return add("FrameCreated", frame_created_, handler, token);
}

HRESULT WebView::remove_FrameCreated(EventRegistrationToken token) {
  return remove("FrameCreated", frame_created_, token);
}

HRESULT WebView::add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                      EventRegistrationToken* token) {
  return add("DownloadStarting", download_starting_, handler, token);
}

HRESULT WebView::remove_DownloadStarting(EventRegistrationToken token) {
  return remove("DownloadStarting", download_starting_, token);
}

} // namespace standin
