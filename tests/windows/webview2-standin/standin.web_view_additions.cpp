/*
 * Answers the web view methods added after the base interface, up to ICoreWebView2_11. Every add_
 * but ContextMenuRequested's, and every action, setter and placement getter, returns E_NOTIMPL;
 * every remove_ reports S_OK; the three Is... getters report FALSE. ContextMenuRequested alone
 * keeps a handler list: its add and remove go through usable() and record the list's size with the
 * runtime. on_context_menu raises the engine's menu for the event's target to that list and, once
 * the args' gate says the handlers have returned, sends what is left back over the runtime's link
 * as contextMenuShown.
 */
#include "standin.web_view_additions.h"

#include "standin.context_menu.h"
#include "standin.runtime.h"

namespace standin {

HRESULT WebViewAdditions::add_ClientCertificateRequested(
    ICoreWebView2ClientCertificateRequestedEventHandler*, EventRegistrationToken*) {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::remove_ClientCertificateRequested(EventRegistrationToken) {
  // Any token is accepted, since add_ClientCertificateRequested never registers anything.
  return S_OK;
}

HRESULT WebViewAdditions::OpenTaskManagerWindow() {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::PrintToPdf(LPCWSTR, ICoreWebView2PrintSettings*,
                                     ICoreWebView2PrintToPdfCompletedHandler*) {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::add_IsMutedChanged(ICoreWebView2IsMutedChangedEventHandler*,
                                             EventRegistrationToken*) {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::remove_IsMutedChanged(EventRegistrationToken) {
  return S_OK;
}

HRESULT WebViewAdditions::get_IsMuted(BOOL* value) {
  // FALSE is the only state reported; put_IsMuted refuses, so nothing here changes it.
  return hand_out(BOOL(FALSE), value);
}

HRESULT WebViewAdditions::put_IsMuted(BOOL) {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::add_IsDocumentPlayingAudioChanged(
    ICoreWebView2IsDocumentPlayingAudioChangedEventHandler*, EventRegistrationToken*) {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::remove_IsDocumentPlayingAudioChanged(EventRegistrationToken) {
  return S_OK;
}

HRESULT WebViewAdditions::get_IsDocumentPlayingAudio(BOOL* value) {
  return hand_out(BOOL(FALSE), value);
}

HRESULT WebViewAdditions::add_IsDefaultDownloadDialogOpenChanged(
    ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler*, EventRegistrationToken*) {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::remove_IsDefaultDownloadDialogOpenChanged(EventRegistrationToken) {
  return S_OK;
}

HRESULT WebViewAdditions::get_IsDefaultDownloadDialogOpen(BOOL* value) {
  return hand_out(BOOL(FALSE), value);
}

HRESULT WebViewAdditions::OpenDefaultDownloadDialog() {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::CloseDefaultDownloadDialog() {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::get_DefaultDownloadDialogCornerAlignment(
    COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT*) {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::put_DefaultDownloadDialogCornerAlignment(
    COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT) {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::get_DefaultDownloadDialogMargin(POINT*) {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::put_DefaultDownloadDialogMargin(POINT) {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::add_BasicAuthenticationRequested(
    ICoreWebView2BasicAuthenticationRequestedEventHandler*, EventRegistrationToken*) {
  return E_NOTIMPL;
}

HRESULT WebViewAdditions::remove_BasicAuthenticationRequested(EventRegistrationToken) {
  return S_OK;
}

HRESULT WebViewAdditions::CallDevToolsProtocolMethodForSession(
    LPCWSTR, LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) {
  return E_NOTIMPL;
}

HRESULT
WebViewAdditions::add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* handler,
                                           EventRegistrationToken* token) {
  // A refusal from usable() goes back as is, before the list is touched, so nothing is registered
  // or recorded.
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  const HRESULT added = context_menu_requested_.add(handler, token);
  // Only a successful add records the count; the test reads handler.ContextMenuRequested as 1
  // after one add.
  if (SUCCEEDED(added))
    runtime().record("handler.ContextMenuRequested", context_menu_requested_.size());
  return added;
}

HRESULT WebViewAdditions::remove_ContextMenuRequested(EventRegistrationToken token) {
  // Unlike the add, a refused removal still reports S_OK, without touching the list or recording.
  if (FAILED(usable()))
    return S_OK;
  context_menu_requested_.remove(token);
  // The size is recorded after every removal, even of an unknown token; the test reads 0 once its
  // one handler is gone.
  runtime().record("handler.ContextMenuRequested", context_menu_requested_.size());
  return S_OK;
}

void WebViewAdditions::on_context_menu(const Json& event) {
  // The driver's id, or null when absent, goes back as re so the answer can be paired with its
  // event.
  const Json re = event.value("id", Json());
  const POINT location{event.value("x", 0), event.value("y", 0)};
  const auto args =
      make<ContextMenuRequestedArgs>(engine_context_menu(event.value("target", "")), location);
  context_menu_requested_.raise(static_cast<ICoreWebView2*>(this), args.get());
  // The callback holds args, so the menu lives until the gate fires and outcome() is read only
  // then, including changes made under a deferral; the test sees no contextMenuShown while its
  // deferral is open.
  args->gate().handlers_returned([args, re] {
    Json shown = args->outcome();
    shown["op"] = "contextMenuShown";
    shown["re"] = re;
    runtime().link().send(shown);
  });
}

} // namespace standin
