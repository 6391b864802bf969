// The engine's floor: the least a WebKitGTK program does to show a page of its own. One window,
// one web view and a secure custom scheme that answers a small login page (page/index.html,
// compiled in) from memory. With "--automation" a WebDriver may drive the view, exactly as it
// drives the program.
#include "floor_page.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>

namespace {

constexpr std::string_view kScheme = "floor";

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using Owned = std::unique_ptr<T, GObjectUnref>;

void answer_page(WebKitURISchemeRequest* request, gpointer) {
  Owned<GInputStream> stream(g_memory_input_stream_new_from_data(
      kPage.data(), static_cast<gssize>(kPage.size()), nullptr));
  webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(kPage.size()),
                                   "text/html");
}

WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void start_automation(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "floor");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), view);
}

bool wants_automation(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--automation")
      return true;
  return false;
}

} // namespace

int main(int argc, char** argv) {
  const bool automation = wants_automation(argc, argv);
  gtk_init(&argc, &argv);

  Owned<WebKitWebContext> context(webkit_web_context_new());
  webkit_web_context_set_automation_allowed(context.get(), automation);
  const std::string scheme(kScheme);
  webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), answer_page, nullptr,
                                         nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context.get()), scheme.c_str());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1000, 700);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                            "is-controlled-by-automation", automation, nullptr));
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  if (automation)
    g_signal_connect(context.get(), "automation-started", G_CALLBACK(start_automation), view);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, (scheme + "://localhost/").c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
