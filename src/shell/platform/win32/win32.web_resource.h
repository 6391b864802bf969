#pragma once

#include "shell/assets/embedded_assets.h"
#include "shell/core/app_handle.h"
#include "shell/core/resource_stream.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell::win32 {

// What CreateWebResourceResponse takes: status, reason phrase, the header block as "Name: value"
// lines joined by CRLF, and the body: bytes there whole, or a stream that a plugin makes while
// WebView2 reads it.
struct WebResourceAnswer {
  int status = 0;
  std::wstring reason;
  std::wstring headers;
  std::vector<unsigned char> body;
  std::unique_ptr<ResourceStream> stream;
};

// Answers one request for the app origin: a plugin's resource (404 when the plugin has none such),
// else an embedded asset.
WebResourceAnswer answer_app_request(AppHandle app, std::string_view url);

// Answers one request for the app origin from the embedded assets, with the content types and
// headers that the Linux custom scheme gives.
WebResourceAnswer answer_web_resource(const EmbeddedAssets& assets, std::string_view url);

// The answer when the right one cannot be given: 500 without a body. A request for the app origin
// must never go without a response, for WebView2 then sends it to the network, and a ".localhost"
// name resolves to this machine, where any program may listen.
WebResourceAnswer failed_web_resource();

} // namespace shell::win32
