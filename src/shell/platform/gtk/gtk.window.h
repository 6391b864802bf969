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
#include <vector>

namespace shell::gtk {

// One top-level window with its web view showing the app's own page.
class MainWindow {
public:
  // `page_scripts` run in the top frame of the app's own pages, after the IPC bridge.
  MainWindow(AppHandle app, const WindowConfig& config, bool automation,
             const std::vector<std::string>& page_scripts);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void on_destroyed(std::function<void()> callback) { destroyed_ = std::move(callback); }
  void evaluate(const std::string& script);

  // Null once the window is gone.
  GtkWindow* gtk_window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  void close();

private:
  static void handle_destroy(GtkWidget* widget, gpointer self);
  static void handle_close_request(WebKitWebView* view, gpointer self);
  static gboolean handle_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self);
  static WebKitWebView* handle_create_web_view(WebKitAutomationSession* session, gpointer self);
  static void handle_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                        gpointer self);

  void apply_window_settings(const WindowConfig& config);
  void add_page_scripts(const std::vector<std::string>& scripts);

  AppHandle app_;
  // Set before the bridge, which takes it.
  std::string page_origin_;
  WebContext web_context_;
  std::unique_ptr<IpcBridge> bridge_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::function<void()> destroyed_;
};

} // namespace shell::gtk
