#pragma once

#include "shell/platform/win32/win32.webview2.h"

#include <string_view>

namespace shell::win32 {

// Whether an item of the engine's context menu, named as WebView2 names it, stays: cut, copy,
// paste and select all, which the engine offers only where they apply.
bool is_editing_item(std::wstring_view name);

// Takes every other item out of `items` (navigation, reload, save, print, inspect, separators and
// whatever else the engine adds); the number of items left.
UINT32 keep_editing_items(ICoreWebView2ContextMenuItemCollection* items);

// Cuts the web view's context menu down to the editing items, and shows none where none is left.
// False when the runtime does not offer the menu's event; the menu cannot be cut down then.
bool keep_editing_context_menu(ICoreWebView2* view);

} // namespace shell::win32
