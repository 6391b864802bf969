#pragma once

#include "standin.com.h"
#include "standin.headers.h"
#include "standin.link.h"

#include <string>

namespace standin {

// A request that the driver paused for a filter of the program.
class WebResourceRequest final : public ComObject<ICoreWebView2WebResourceRequest> {
public:
  // From the driver's "request" event: uri, method, headers as an object, bodyBase64.
  explicit WebResourceRequest(const Json& event);

  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override;
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) override;
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override;
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override;

private:
  bool answers(REFIID iid) const override { return iid == IID_ICoreWebView2WebResourceRequest; }

  std::wstring uri_;
  std::wstring method_;
  ComPtr<IStream> content_;
  ComPtr<RequestHeaders> headers_;
};

// A response that the program made with CreateWebResourceResponse.
class WebResourceResponse final : public ComObject<ICoreWebView2WebResourceResponse> {
public:
  WebResourceResponse(IStream* content, int status, std::wstring reason, HeaderList headers);

  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override;
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) override;
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* status) override;
  HRESULT STDMETHODCALLTYPE put_StatusCode(int status) override;
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reason) override;
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reason) override;

private:
  bool answers(REFIID iid) const override { return iid == IID_ICoreWebView2WebResourceResponse; }

  ComPtr<IStream> content_;
  int status_;
  std::wstring reason_;
  ComPtr<ResponseHeaders> headers_;
};

// Sends the "respond" message that answers the request `re` with `response`, read through its
// interface as the runtime reads whichever object the program set; the body is read later, on
// another thread.
void send_response(const Json& re, ICoreWebView2WebResourceResponse* response);

} // namespace standin
