#include "shell/platform/gtk/gtk.context_menu.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using shell::gtk::keep_editing_items;

// Stand for a separator and for the input methods' submenu in the menus below.
constexpr auto kSeparator = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;
constexpr auto kInputMethods = WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS;

struct Menu {
  const char* what;
  std::vector<WebKitContextMenuAction> engine;
  std::vector<WebKitContextMenuAction> kept;
};

// Names the case in the test's listing, which ctest takes its test names from.
void PrintTo(const Menu& menu, std::ostream* out) {
  *out << menu.what;
}

WebKitContextMenuItem* engine_item(WebKitContextMenuAction action) {
  if (action == kSeparator)
    return webkit_context_menu_item_new_separator();
  if (action == kInputMethods) {
    GSimpleAction* simple = g_simple_action_new("simple", nullptr);
    WebKitContextMenu* methods = webkit_context_menu_new();
    webkit_context_menu_append(
        methods, webkit_context_menu_item_new_from_gaction(G_ACTION(simple), "Simple", nullptr));
    g_object_unref(simple);
    return webkit_context_menu_item_new_with_submenu("Input Methods", methods);
  }
  return webkit_context_menu_item_new_from_stock_action(action);
}

// A menu as the engine builds it; the menu owns its items.
WebKitContextMenu* engine_menu(const std::vector<WebKitContextMenuAction>& actions) {
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (const WebKitContextMenuAction action : actions)
    webkit_context_menu_append(menu, engine_item(action));
  return menu;
}

std::vector<WebKitContextMenuAction> actions_of(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuAction> actions;
  for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next)
    actions.push_back(
        webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(entry->data)));
  return actions;
}

class ContextMenu : public testing::TestWithParam<Menu> {};

TEST_P(ContextMenu, KeepsTheEditingItemsOnly) {
  const Menu& expected = GetParam();
  SCOPED_TRACE(expected.what);
  WebKitContextMenu* menu = engine_menu(expected.engine);
  EXPECT_EQ(keep_editing_items(menu), !expected.kept.empty());
  EXPECT_EQ(actions_of(menu), expected.kept);
  g_object_unref(menu);
}

INSTANTIATE_TEST_SUITE_P(
    EngineMenus, ContextMenu,
    testing::Values(
        Menu{"a misspelt word in a text field",
             {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, kSeparator,
              WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
              kSeparator, WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
              WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
              WEBKIT_CONTEXT_MENU_ACTION_DELETE, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
              kSeparator, WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, kInputMethods,
              WEBKIT_CONTEXT_MENU_ACTION_UNICODE, kSeparator,
              WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
             {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
              WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}},
        Menu{"selected text of the details card",
             {WEBKIT_CONTEXT_MENU_ACTION_COPY, kSeparator,
              WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
             {WEBKIT_CONTEXT_MENU_ACTION_COPY}},
        Menu{"the page",
             {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
              WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD, kSeparator,
              WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
             {}},
        Menu{"a link",
             {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
              WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
              WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
              WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD},
             {}},
        Menu{"an image",
             {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
              WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
              WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
              WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD},
             {}},
        Menu{"an empty menu", {}, {}}),
    [](const testing::TestParamInfo<Menu>& info) { return std::to_string(info.index); });

} // namespace
