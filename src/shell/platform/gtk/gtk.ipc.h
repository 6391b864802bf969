#pragma once

#include "shell/core/app_handle.h"
#include "shell/platform/gtk/gtk.gobject.h"

#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <string>

namespace shell::gtk {

// Page -> native calls: one script message handler with reply, reachable only through the
// bridge script that the top frame of the page origin receives together with this process's
// invoke key.
class IpcBridge {
public:
  IpcBridge(AppHandle app, std::string window_label, std::string page_origin);
  ~IpcBridge();
  IpcBridge(const IpcBridge&) = delete;
  IpcBridge& operator=(const IpcBridge&) = delete;

  WebKitUserContentManager* content_manager() const { return manager_.get(); }

  // The view whose page is the caller; its address decides whether a call is local.
  void attach(WebKitWebView* view) { view_ = view; }

private:
  static gboolean handle_message(WebKitUserContentManager* manager, JSCValue* value,
                                 WebKitScriptMessageReply* reply, gpointer self);

  void hold_unanswered(WebKitScriptMessageReply* reply);

  AppHandle app_;
  std::string window_label_;
  std::string page_origin_;
  // Replies of rejected messages: WebKit resolves a released reply with undefined, and a caller
  // without the key must learn nothing, not even that the call was refused.
  std::deque<std::shared_ptr<WebKitScriptMessageReply>> unanswered_;
  GObjectPtr<WebKitUserContentManager> manager_;
  WebKitWebView* view_ = nullptr;
  gulong handler_id_ = 0;
};

} // namespace shell::gtk
