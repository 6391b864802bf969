/*
 * Sets up the WebKit web context for one app: a website data manager with private data and cache
 * folders, optional automation, and the app's own URI scheme registered as secure. Requests on
 * that scheme go to handle_scheme_request. Plugin resources are answered at once with a streamed
 * body, while other assets are resolved on the runtime and answered back on the main thread. Every
 * answer goes through finish, which sets the status, the content type and an
 * Access-Control-Allow-Origin header for the app origin. user_script_pattern turns a page origin
 * into the pattern the IPC bridge uses.
 */
#include "shell/platform/gtk/gtk.web_context.h"

#include "shell/assets/asset_protocol.h"
#include "shell/core/app_core.h"
#include "shell/core/app_dirs.h"
#include "shell/core/context.h"
#include "shell/core/resource_stream.h"
#include "shell/platform/gtk/gtk.resource_stream.h"
#include "shell/runtime/runtime.h"

#include <sys/stat.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace shell::gtk {

namespace {

// The profile holds the session token and cookies, so only the user may read it.
std::string private_folder(const std::filesystem::path& path) {
  // chmod also tightens a folder that already existed with wider rights; either failure throws, so
  // the context is not built on a folder that others can read.
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0 || chmod(path.c_str(), 0700) != 0)
    throw std::runtime_error("cannot create the private folder " + path.string());
  return path.string();
}

using SchemeRequest = std::shared_ptr<WebKitURISchemeRequest>;

void finish(const SchemeRequest& request, GInputStream* stream, gint64 length, int status,
            const std::string& content_type) {
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream, length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin",
                              std::string(kAppOrigin).c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request.get(), response.get());
}

void finish(const SchemeRequest& request, const AssetResponse& answer) {
  // The body is copied into GBytes, so the stream does not depend on answer once this returns.
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  finish(request, stream.get(), static_cast<gint64>(answer.body.size()), answer.status,
         answer.content_type);
}

// A plugin's body goes out as it is made; its length is not known beforehand.
void finish(const SchemeRequest& request, std::unique_ptr<ResourceStream> body) {
  if (!body) {
    // A missing resource is answered as a plain 404 with an empty body.
    finish(request, AssetResponse{404, "text/plain", {}});
    return;
  }
  GObjectPtr<GInputStream> stream(resource_input_stream(std::move(body)));
  // A length of -1 tells WebKit that the size is unknown.
  finish(request, stream.get(), -1, 200, "application/octet-stream");
}

} // namespace

std::string user_script_pattern(std::string_view page_origin) {
  const auto host = page_origin.find("://");
  const auto port = page_origin.rfind(':');
  if (host != std::string_view::npos && port > host + 2)
    page_origin = page_origin.substr(0, port);
  return std::string(page_origin) + "/*";
}

WebContext::WebContext(AppHandle app, bool automation) : app_(app) {
  const std::string& identifier = app.context().identifier;
  // Both folders are created before WebKit gets their paths; a failure throws out of the
  // constructor.
  const std::string data = private_folder(app_data_dir(identifier));
  const std::string cache = private_folder(app_cache_dir(identifier));
  data_manager_.reset(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  context_.reset(webkit_web_context_new_with_website_data_manager(data_manager_.get()));
  webkit_web_context_set_automation_allowed(context_.get(), automation);

  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), handle_scheme_request,
                                         &app_, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context_.get()), scheme.c_str());
}

// Decompressing the larger files takes a while, so it runs on the runtime; WebKit must be
// answered on the main thread.
void WebContext::handle_scheme_request(WebKitURISchemeRequest* raw, gpointer app_pointer) {
  const AppHandle app = *static_cast<AppHandle*>(app_pointer);
  // The shared pointer keeps its own reference to the request, because the answer may come after
  // this function returns, and drops it with the last copy.
  SchemeRequest request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(raw)), GObjectUnref());
  std::string url = webkit_uri_scheme_request_get_uri(raw);
  if (const auto resource = plugin_resource(url)) {
    // Plugin resources are answered straight away, because their stream does any waiting while
    // WebKit reads.
    finish(request, app.core().open_resource(*resource));
    return;
  }
  app.runtime().spawn([app, request = std::move(request), url = std::move(url)]() mutable {
    auto answer = std::make_shared<AssetResponse>(
        resolve_asset_request(*app.context().assets, url, kAppOrigin));
    // finish is called on the main thread, so the request and the answer are posted there
    // together.
    app.post_to_main([request = std::move(request), answer] { finish(request, *answer); });
  });
}

} // namespace shell::gtk
