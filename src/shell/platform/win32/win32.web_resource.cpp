#include "shell/platform/win32/win32.web_resource.h"

#include "shell/assets/asset_protocol.h"
#include "shell/platform/win32/win32.origin.h"

namespace shell::win32 {

namespace {

// Header values here are ASCII (content types and the origin), so widening is byte by byte.
std::wstring ascii_wide(std::string_view text) {
  return std::wstring(text.begin(), text.end());
}

} // namespace

WebResourceAnswer answer_web_resource(const EmbeddedAssets& assets, std::string_view url) {
  AssetResponse asset = resolve_asset_request(assets, url, kAppOrigin);
  WebResourceAnswer answer;
  answer.status = asset.status;
  answer.reason = asset.status == 200 ? L"OK" : L"Internal Server Error";
  answer.headers = L"Content-Type: " + ascii_wide(asset.content_type) +
                   L"\r\nAccess-Control-Allow-Origin: " + ascii_wide(kAppOrigin);
  answer.body = std::move(asset.body);
  return answer;
}

} // namespace shell::win32
