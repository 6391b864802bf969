#include "standin.web_resource.h"

#include "standin.body.h"
#include "standin.runtime.h"

#include <thread>

namespace standin {

namespace {

HRESULT replace(std::wstring& field, LPCWSTR value) {
  if (!value)
    return E_POINTER;
  field = value;
  return S_OK;
}

} // namespace

WebResourceRequest::WebResourceRequest(const Json& event)
    : uri_(wide(event.value("uri", ""))), method_(wide(event.value("method", "GET"))) {
  HeaderList list;
  if (const auto headers = event.find("headers"); headers != event.end() && headers->is_object())
    for (const auto& [name, value] : headers->items())
      list.append(wide(name), wide(value.is_string() ? value.get<std::string>() : value.dump()));
  headers_ = make<RequestHeaders>(std::move(list));
  // A request without a body has no content stream, as with the runtime.
  if (const std::string body = event.value("bodyBase64", ""); !body.empty())
    content_ = ComPtr<IStream>::adopt(stream_over(from_base64(body)));
}

// Changes to a paused request are kept for the program to read back; the driver continues or
// answers the request as it was paused (the program never changes one).
HRESULT WebResourceRequest::get_Uri(LPWSTR* uri) {
  return hand_out(uri_, uri);
}

HRESULT WebResourceRequest::put_Uri(LPCWSTR uri) {
  return replace(uri_, uri);
}

HRESULT WebResourceRequest::get_Method(LPWSTR* method) {
  return hand_out(method_, method);
}

HRESULT WebResourceRequest::put_Method(LPCWSTR method) {
  return replace(method_, method);
}

HRESULT WebResourceRequest::get_Content(IStream** content) {
  return hand_out(content_, content);
}

HRESULT WebResourceRequest::put_Content(IStream* content) {
  content_ = ComPtr<IStream>::share(content);
  return S_OK;
}

HRESULT WebResourceRequest::get_Headers(ICoreWebView2HttpRequestHeaders** headers) {
  return hand_out(headers_, headers);
}

WebResourceResponse::WebResourceResponse(IStream* content, int status, std::wstring reason,
                                         HeaderList headers)
    : content_(ComPtr<IStream>::share(content)), status_(status), reason_(std::move(reason)),
      headers_(make<ResponseHeaders>(std::move(headers))) {}

HRESULT WebResourceResponse::get_Content(IStream** content) {
  return hand_out(content_, content);
}

HRESULT WebResourceResponse::put_Content(IStream* content) {
  content_ = ComPtr<IStream>::share(content);
  return S_OK;
}

HRESULT WebResourceResponse::get_Headers(ICoreWebView2HttpResponseHeaders** headers) {
  return hand_out(headers_, headers);
}

HRESULT WebResourceResponse::get_StatusCode(int* status) {
  return hand_out(status_, status);
}

HRESULT WebResourceResponse::put_StatusCode(int status) {
  status_ = status;
  return S_OK;
}

HRESULT WebResourceResponse::get_ReasonPhrase(LPWSTR* reason) {
  return hand_out(reason_, reason);
}

HRESULT WebResourceResponse::put_ReasonPhrase(LPCWSTR reason) {
  return replace(reason_, reason);
}

// The content is read from the stream's current position: the documentation does not say
// whether the runtime rewinds it first, and the stand-in does not. The documentation asks for a
// stream that may be read from another thread than the one that made it, and the runtime reads
// it so, in parts: the stand-in reads it on a thread of its own, and sends the answer once the
// whole body has been read.
void send_response(const Json& re, ICoreWebView2WebResourceResponse* response) {
  int status = 0;
  shell::win32::CoTaskMemory<wchar_t> reason;
  ComPtr<ICoreWebView2HttpResponseHeaders> headers;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> lines;
  ComPtr<IStream> content;
  response->get_StatusCode(&status);
  response->get_ReasonPhrase(reason.put());
  response->get_Content(content.put());
  std::string block;
  if (SUCCEEDED(response->get_Headers(headers.put())) &&
      SUCCEEDED(headers->GetIterator(lines.put()))) {
    for (BOOL more = FALSE; SUCCEEDED(lines->get_HasCurrentHeader(&more)) && more;
         lines->MoveNext(&more)) {
      shell::win32::CoTaskMemory<wchar_t> name;
      shell::win32::CoTaskMemory<wchar_t> value;
      if (SUCCEEDED(lines->GetCurrentHeader(name.put(), value.put())))
        block += utf8(name.get()) + ": " + utf8(value.get()) + "\r\n";
    }
  }
  Json message{{"op", "respond"},
               {"re", re},
               {"status", status},
               {"reason", utf8(reason.get())},
               {"headers", block}};
  std::thread([message = std::move(message), content = std::move(content)]() mutable {
    message["bodyBase64"] = to_base64(read_all(content.get()));
    content.reset();
    runtime().ui().post([message = std::move(message)] { runtime().link().send(message); });
  }).detach();
}

} // namespace standin
