#include "shell/platform/gtk/gtk.context_menu.h"

#include <vector>

namespace shell::gtk {

namespace {

bool is_editing_item(WebKitContextMenuItem* item) {
  switch (webkit_context_menu_item_get_stock_action(item)) {
  case WEBKIT_CONTEXT_MENU_ACTION_CUT:
  case WEBKIT_CONTEXT_MENU_ACTION_COPY:
  case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
  case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    return true;
  default:
    return false;
  }
}

// True stops the engine from opening its menu.
gboolean handle_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                             WebKitHitTestResult*, gpointer) {
  return !keep_editing_items(menu);
}

} // namespace

bool keep_editing_items(WebKitContextMenu* menu) {
  // The menu's list changes with every removal, so the items to go are gathered first.
  std::vector<WebKitContextMenuItem*> dropped;
  for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
    if (!is_editing_item(item))
      dropped.push_back(item);
  }
  for (WebKitContextMenuItem* item : dropped)
    webkit_context_menu_remove(menu, item);
  return webkit_context_menu_get_n_items(menu) > 0;
}

void keep_editing_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(handle_context_menu), nullptr);
}

} // namespace shell::gtk
