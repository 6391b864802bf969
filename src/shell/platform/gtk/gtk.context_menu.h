#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

// Takes every item out of `menu` but cut, copy, paste and select all, which the engine offers
// only where they apply; navigation, reload, save, print, inspect, separators and the input
// method submenus go. Whether any item is left.
bool keep_editing_items(WebKitContextMenu* menu);

// Cuts the view's context menu down to the editing items, and opens none where none is left.
void keep_editing_context_menu(WebKitWebView* view);

} // namespace shell::gtk
