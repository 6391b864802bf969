#pragma once

// The arguments of the events that the stand-in raises, made from the driver's messages.
#include "standin.com.h"
#include "standin.deferral.h"
#include "standin.headers.h"
#include "standin.web_resource.h"

#include <optional>
#include <string>

namespace standin {

class WebResourceRequestedArgs final
    : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
public:
  WebResourceRequestedArgs(ComPtr<WebResourceRequest> request,
                           COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
      : request_(std::move(request)), context_(context) {}
  DeferralGate& gate() { return gate_; }
  ICoreWebView2WebResourceResponse* response() const { return response_.get(); }

  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override;
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override;

private:
  bool answers(REFIID iid) const override {
    return iid == IID_ICoreWebView2WebResourceRequestedEventArgs;
  }

  ComPtr<WebResourceRequest> request_;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
  DeferralGate gate_;
};

class WebMessageReceivedArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
public:
  WebMessageReceivedArgs(std::wstring source, std::wstring json, std::optional<std::wstring> text)
      : source_(std::move(source)), json_(std::move(json)), text_(std::move(text)) {}

  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override;
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override;
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override;

private:
  bool answers(REFIID iid) const override {
    return iid == IID_ICoreWebView2WebMessageReceivedEventArgs;
  }

  std::wstring source_;
  std::wstring json_;
  std::optional<std::wstring> text_;
};

class NavigationStartingArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
public:
  NavigationStartingArgs(std::wstring uri, bool user_initiated, bool redirected, UINT64 id)
      : uri_(std::move(uri)), user_initiated_(user_initiated), redirected_(redirected), id_(id),
        headers_(make<RequestHeaders>(HeaderList())) {}
  bool cancelled() const { return cancel_; }

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user_initiated) override;
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) override;
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override;

private:
  bool answers(REFIID iid) const override {
    return iid == IID_ICoreWebView2NavigationStartingEventArgs;
  }

  std::wstring uri_;
  BOOL user_initiated_;
  BOOL redirected_;
  UINT64 id_;
  ComPtr<RequestHeaders> headers_;
  BOOL cancel_ = FALSE;
};

class NavigationCompletedArgs final : public ComObject<ICoreWebView2NavigationCompletedEventArgs> {
public:
  NavigationCompletedArgs(bool success, UINT64 id) : success_(success), id_(id) {}

  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override;
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override;
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override;

private:
  bool answers(REFIID iid) const override {
    return iid == IID_ICoreWebView2NavigationCompletedEventArgs;
  }

  BOOL success_;
  UINT64 id_;
};

class NewWindowRequestedArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
public:
  NewWindowRequestedArgs(std::wstring uri, bool user_initiated)
      : uri_(std::move(uri)), user_initiated_(user_initiated) {}
  DeferralGate& gate() { return gate_; }
  bool handled() const { return handled_; }

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override;
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user_initiated) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** features) override;

private:
  bool answers(REFIID iid) const override {
    return iid == IID_ICoreWebView2NewWindowRequestedEventArgs;
  }

  std::wstring uri_;
  BOOL user_initiated_;
  BOOL handled_ = FALSE;
  DeferralGate gate_;
};

class DownloadStartingArgs final : public ComObject<ICoreWebView2DownloadStartingEventArgs> {
public:
  explicit DownloadStartingArgs(std::wstring result_file_path)
      : result_file_path_(std::move(result_file_path)) {}
  DeferralGate& gate() { return gate_; }
  bool cancelled() const { return cancel_; }
  bool handled() const { return handled_; }

  HRESULT STDMETHODCALLTYPE
  get_DownloadOperation(ICoreWebView2DownloadOperation** operation) override;
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override;
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override;
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override;
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

private:
  bool answers(REFIID iid) const override {
    return iid == IID_ICoreWebView2DownloadStartingEventArgs;
  }

  std::wstring result_file_path_;
  BOOL cancel_ = FALSE;
  BOOL handled_ = FALSE;
  DeferralGate gate_;
};

class ProcessFailedArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs> {
public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}

  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override;

private:
  bool answers(REFIID iid) const override { return iid == IID_ICoreWebView2ProcessFailedEventArgs; }

  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

class BrowserProcessExitedArgs final
    : public ComObject<ICoreWebView2BrowserProcessExitedEventArgs> {
public:
  explicit BrowserProcessExitedArgs(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind) : kind_(kind) {}

  HRESULT STDMETHODCALLTYPE
  get_BrowserProcessExitKind(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* kind) override;
  // The driver's Chromium is no process of the program's system; the stand-in names none.
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* id) override { return hand_out(0u, id); }

private:
  bool answers(REFIID iid) const override {
    return iid == IID_ICoreWebView2BrowserProcessExitedEventArgs;
  }

  COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind_;
};

} // namespace standin
