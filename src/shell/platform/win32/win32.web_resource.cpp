#include "shell/platform/win32/win32.web_resource.h"

#include "shell/assets/asset_protocol.h"
#include "shell/core/app_core.h"
#include "shell/core/context.h"
#include "shell/platform/win32/win32.origin.h"

namespace shell::win32 {

namespace {

// Header values here are ASCII (content types and the origin), so widening is byte by byte.
std::wstring ascii_wide(std::string_view text) {
  return std::wstring(text.begin(), text.end());
}

std::wstring headers_for(std::string_view content_type) {
  return L"Content-Type: " + ascii_wide(content_type) + L"\r\nAccess-Control-Allow-Origin: " +
         ascii_wide(kAppOrigin);
}

} // namespace

WebResourceAnswer answer_web_resource(const EmbeddedAssets& assets, std::string_view url) {
  AssetResponse asset = resolve_asset_request(assets, url, kAppOrigin);
  WebResourceAnswer answer;
  answer.status = asset.status;
  answer.reason = asset.status == 200 ? L"OK" : L"Internal Server Error";
  answer.headers = headers_for(asset.content_type);
  answer.body = std::move(asset.body);
  return answer;
}

WebResourceAnswer answer_app_request(AppHandle app, std::string_view url) {
  const auto resource = plugin_resource(url);
  if (!resource)
    return answer_web_resource(*app.context().assets, url);
  auto stream = app.core().open_resource(*resource);
  if (!stream)
    return {404, L"Not Found", headers_for("text/plain"), {}, nullptr};
  return {200, L"OK", headers_for("application/octet-stream"), {}, std::move(stream)};
}

WebResourceAnswer failed_web_resource() {
  return {500, L"Internal Server Error", headers_for("text/plain"), {}, nullptr};
}

} // namespace shell::win32
