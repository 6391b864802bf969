#pragma once

#include "shell/core/app_handle.h"
#include "shell/platform/gtk/gtk.gobject.h"

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace shell::gtk {

// The app's pages live on this origin: served from the embedded assets, never from disk or network.
inline constexpr std::string_view kAppScheme = "movra";
inline constexpr std::string_view kAppOrigin = "movra://localhost";

// The allow-list entry for scripts that only the page's own top frame may get. WebKit compares a
// pattern's host with the address's host name alone, so the entry leaves out the port; the window
// never shows another origin in its top frame, so no other port's page gets the scripts.
std::string user_script_pattern(std::string_view page_origin);

// The web context of the app's windows: a private profile folder that keeps local storage across
// restarts, and the custom scheme that serves the embedded page.
class WebContext {
public:
  WebContext(AppHandle app, bool automation);

  WebKitWebContext* get() const { return context_.get(); }

private:
  static void handle_scheme_request(WebKitURISchemeRequest* request, gpointer app);

  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> context_;
  AppHandle app_;
};

} // namespace shell::gtk
