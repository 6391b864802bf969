#include "standin.event_args.h"

#include "standin.runtime.h"

namespace standin {

HRESULT WebResourceRequestedArgs::get_Request(ICoreWebView2WebResourceRequest** request) {
  return hand_out(request_, request);
}

// Without a response set the runtime lets the request go on to the network; the documentation
// does not say whether it hands out a placeholder then, and the stand-in hands out none.
HRESULT WebResourceRequestedArgs::get_Response(ICoreWebView2WebResourceResponse** response) {
  return hand_out(response_, response);
}

HRESULT WebResourceRequestedArgs::put_Response(ICoreWebView2WebResourceResponse* response) {
  response_ = ComPtr<ICoreWebView2WebResourceResponse>::share(response);
  return S_OK;
}

// The documentation names no failure of GetDeferral; assumed: E_FAIL, and no deferral is taken,
// so the answer is whatever response the handler set before it returned.
HRESULT WebResourceRequestedArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  if (runtime().fault(kFailDeferral)) {
    if (deferral)
      *deferral = nullptr;
    return E_FAIL;
  }
  return hand_out(gate_.take(), deferral);
}

HRESULT
WebResourceRequestedArgs::get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) {
  return hand_out(context_, context);
}

HRESULT WebMessageReceivedArgs::get_Source(LPWSTR* source) {
  return hand_out(source_, source);
}

HRESULT WebMessageReceivedArgs::get_WebMessageAsJson(LPWSTR* json) {
  return hand_out(json_, json);
}

// Only a message that the page posted as a string is one.
HRESULT WebMessageReceivedArgs::TryGetWebMessageAsString(LPWSTR* text) {
  if (!text)
    return E_POINTER;
  if (!text_) {
    *text = nullptr;
    return E_INVALIDARG;
  }
  return hand_out(*text_, text);
}

HRESULT NavigationStartingArgs::get_Uri(LPWSTR* uri) {
  return hand_out(uri_, uri);
}

HRESULT NavigationStartingArgs::get_IsUserInitiated(BOOL* user_initiated) {
  return hand_out(user_initiated_, user_initiated);
}

HRESULT NavigationStartingArgs::get_IsRedirected(BOOL* redirected) {
  return hand_out(redirected_, redirected);
}

HRESULT NavigationStartingArgs::get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) {
  return hand_out(headers_, headers);
}

HRESULT NavigationStartingArgs::get_Cancel(BOOL* cancel) {
  return hand_out(cancel_, cancel);
}

HRESULT NavigationStartingArgs::put_Cancel(BOOL cancel) {
  cancel_ = cancel;
  return S_OK;
}

HRESULT NavigationStartingArgs::get_NavigationId(UINT64* id) {
  return hand_out(id_, id);
}

HRESULT NavigationCompletedArgs::get_IsSuccess(BOOL* success) {
  return hand_out(success_, success);
}

// The driver does not tell why a navigation failed.
HRESULT NavigationCompletedArgs::get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) {
  return hand_out(COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, status);
}

HRESULT NavigationCompletedArgs::get_NavigationId(UINT64* id) {
  return hand_out(id_, id);
}

HRESULT NewWindowRequestedArgs::get_Uri(LPWSTR* uri) {
  return hand_out(uri_, uri);
}

// The stand-in hosts one page: a web view of the program's own cannot take the new window.
HRESULT NewWindowRequestedArgs::put_NewWindow(ICoreWebView2*) {
  return E_NOTIMPL;
}

HRESULT NewWindowRequestedArgs::get_NewWindow(ICoreWebView2** window) {
  return hand_out(ComPtr<ICoreWebView2>(), window);
}

HRESULT NewWindowRequestedArgs::put_Handled(BOOL handled) {
  handled_ = handled;
  return S_OK;
}

HRESULT NewWindowRequestedArgs::get_Handled(BOOL* handled) {
  return hand_out(handled_, handled);
}

HRESULT NewWindowRequestedArgs::get_IsUserInitiated(BOOL* user_initiated) {
  return hand_out(user_initiated_, user_initiated);
}

HRESULT NewWindowRequestedArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  return hand_out(gate_.take(), deferral);
}

HRESULT NewWindowRequestedArgs::get_WindowFeatures(ICoreWebView2WindowFeatures**) {
  return E_NOTIMPL;
}

// The driver relays no download operation; the program only decides whether one may start.
HRESULT DownloadStartingArgs::get_DownloadOperation(ICoreWebView2DownloadOperation**) {
  return E_NOTIMPL;
}

HRESULT DownloadStartingArgs::get_Cancel(BOOL* cancel) {
  return hand_out(cancel_, cancel);
}

HRESULT DownloadStartingArgs::put_Cancel(BOOL cancel) {
  cancel_ = cancel;
  return S_OK;
}

HRESULT DownloadStartingArgs::get_ResultFilePath(LPWSTR* path) {
  return hand_out(result_file_path_, path);
}

HRESULT DownloadStartingArgs::put_ResultFilePath(LPCWSTR path) {
  if (!path)
    return E_POINTER;
  result_file_path_ = path;
  return S_OK;
}

HRESULT DownloadStartingArgs::get_Handled(BOOL* handled) {
  return hand_out(handled_, handled);
}

HRESULT DownloadStartingArgs::put_Handled(BOOL handled) {
  handled_ = handled;
  return S_OK;
}

HRESULT DownloadStartingArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  return hand_out(gate_.take(), deferral);
}

HRESULT ProcessFailedArgs::get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) {
  return hand_out(kind_, kind);
}

HRESULT
BrowserProcessExitedArgs::get_BrowserProcessExitKind(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* kind) {
  return hand_out(kind_, kind);
}

} // namespace standin
