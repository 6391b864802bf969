#include "shell/platform/gtk/gtk.window.h"

#include "shell/core/context.h"
#include "shell/core/page_origin.h"
#include "shell/platform/gtk/gtk.context_menu.h"
#include "shell/platform/gtk/gtk.rendering_policy.h"

namespace shell::gtk {

namespace {

GdkPixbuf* icon_pixbuf(const Icon& icon) {
  if (icon.rgba.size() != std::size_t{icon.width} * icon.height * 4 || icon.width == 0)
    return nullptr;
  return gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                  static_cast<int>(icon.width), static_cast<int>(icon.height),
                                  static_cast<int>(icon.width * 4), nullptr, nullptr);
}

} // namespace

MainWindow::MainWindow(AppHandle app, const WindowConfig& config, bool automation,
                       const std::vector<std::string>& page_scripts)
    : app_(app), page_origin_(page_origin(app.context(), kAppOrigin)),
      web_context_(app, automation),
      bridge_(std::make_unique<IpcBridge>(app, config.label, page_origin_)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  apply_window_settings(config);
  add_page_scripts(page_scripts);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                                       "user-content-manager", bridge_->content_manager(),
                                       "is-controlled-by-automation", automation, nullptr));
  bridge_->attach(view_);
  const auto& bg = config.background_color;
  const GdkRGBA background{bg.red / 255.0, bg.green / 255.0, bg.blue / 255.0, bg.alpha / 255.0};
  webkit_web_view_set_background_color(view_, &background);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  apply_rendering_policy(settings);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(handle_decide_policy), this);
  g_signal_connect(view_, "close", G_CALLBACK(handle_close_request), this);
  keep_editing_context_menu(view_);
  g_signal_connect(window_, "destroy", G_CALLBACK(handle_destroy), this);
  if (automation)
    g_signal_connect(web_context_.get(), "automation-started",
                     G_CALLBACK(handle_automation_started), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  const std::string start = page_origin_ + "/" + config.url;
  webkit_web_view_load_uri(view_, start.c_str());
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
}

MainWindow::~MainWindow() {
  if (window_)
    gtk_widget_destroy(window_);
}

void MainWindow::apply_window_settings(const WindowConfig& config) {
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width),
                              static_cast<int>(config.height));
  GdkGeometry limits{};
  limits.min_width = static_cast<int>(config.min_width);
  limits.min_height = static_cast<int>(config.min_height);
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  if (GdkPixbuf* icon = icon_pixbuf(app_.context().default_icon)) {
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
  }
  if (config.transparent) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_)))
      gtk_widget_set_visual(window_, visual);
    gtk_widget_set_app_paintable(window_, TRUE);
  }
}

// Like the bridge, these scripts act for the app and so reach only its own top frame.
void MainWindow::add_page_scripts(const std::vector<std::string>& scripts) {
  const std::string allowed = user_script_pattern(page_origin_);
  const char* allow_list[] = {allowed.c_str(), nullptr};
  for (const auto& script : scripts) {
    WebKitUserScript* user_script =
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(bridge_->content_manager(), user_script);
    webkit_user_script_unref(user_script);
  }
}

void MainWindow::close() {
  if (window_)
    gtk_widget_destroy(window_);
}

void MainWindow::evaluate(const std::string& script) {
  if (view_)
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void MainWindow::handle_destroy(GtkWidget*, gpointer self_pointer) {
  auto* self = static_cast<MainWindow*>(self_pointer);
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->bridge_->attach(nullptr);
  if (self->destroyed_)
    self->destroyed_();
}

// A WebDriver closes the session's window through the view.
void MainWindow::handle_close_request(WebKitWebView*, gpointer self_pointer) {
  auto* self = static_cast<MainWindow*>(self_pointer);
  if (self->window_)
    gtk_widget_destroy(self->window_);
}

// The window shows the app's own page only; new windows are never opened from it.
gboolean MainWindow::handle_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer self_pointer) {
  const auto* self = static_cast<MainWindow*>(self_pointer);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (uri && is_on_origin(uri, self->page_origin_))
    return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void MainWindow::handle_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                           gpointer self_pointer) {
  auto* self = static_cast<MainWindow*>(self_pointer);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->app_.context().product_name.c_str());
  const auto& version = self->app_.context().package.version;
  webkit_application_info_set_version(info, version.major, version.minor, version.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(handle_create_web_view), self);
}

WebKitWebView* MainWindow::handle_create_web_view(WebKitAutomationSession*, gpointer self_pointer) {
  return static_cast<MainWindow*>(self_pointer)->view_;
}

} // namespace shell::gtk
