#pragma once

#include "shell/core/app_handle.h"
#include "shell/core/context.h"
#include "shell/platform/gtk/gtk.ipc.h"
#include "shell/platform/gtk/gtk.web_context.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

namespace shell::gtk {

// One top-level window with its web view showing the app's own page.
class MainWindow {
public:
  MainWindow(AppHandle app, const WindowConfig& config, bool automation);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void on_destroyed(std::function<void()> callback) { destroyed_ = std::move(callback); }
  void evaluate(const std::string& script);

private:
  static void handle_destroy(GtkWidget* widget, gpointer self);
  static void handle_close_request(WebKitWebView* view, gpointer self);
  static gboolean handle_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self);
  static WebKitWebView* handle_create_web_view(WebKitAutomationSession* session, gpointer self);
  static void handle_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                        gpointer self);

  void apply_window_settings(const WindowConfig& config);

  AppHandle app_;
  WebContext web_context_;
  std::unique_ptr<IpcBridge> bridge_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::function<void()> destroyed_;
};

} // namespace shell::gtk
