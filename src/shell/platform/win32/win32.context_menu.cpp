#include "shell/platform/win32/win32.context_menu.h"

#include "shell/platform/win32/win32.com.h"

#include <array>

namespace shell::win32 {

namespace {

// An item whose name cannot be read is no item the program knows to keep.
bool keeps(ICoreWebView2ContextMenuItemCollection* items, UINT32 index) {
  ComPtr<ICoreWebView2ContextMenuItem> item;
  CoTaskMemory<wchar_t> name;
  if (FAILED(items->GetValueAtIndex(index, item.put())) || !item ||
      FAILED(item->get_Name(name.put())) || !name.get())
    return false;
  return is_editing_item(name.get());
}

// The engine opens no menu for a request whose handler says it showed one itself.
HRESULT on_requested(ICoreWebView2ContextMenuRequestedEventArgs* args) {
  ComPtr<ICoreWebView2ContextMenuItemCollection> items;
  if (FAILED(args->get_MenuItems(items.put())) || !items || keep_editing_items(items.get()) == 0)
    args->put_Handled(TRUE);
  return S_OK;
}

} // namespace

bool is_editing_item(std::wstring_view name) {
  static constexpr std::array<std::wstring_view, 4> kept{L"cut", L"copy", L"paste", L"selectAll"};
  for (const std::wstring_view candidate : kept)
    if (name == candidate)
      return true;
  return false;
}

UINT32 keep_editing_items(ICoreWebView2ContextMenuItemCollection* items) {
  UINT32 count = 0;
  if (FAILED(items->get_Count(&count)))
    return 0;
  UINT32 left = count;
  for (UINT32 index = count; index-- > 0;) {
    if (keeps(items, index))
      continue;
    if (FAILED(items->RemoveValueAtIndex(index)))
      return 0;
    --left;
  }
  return left;
}

bool keep_editing_context_menu(ICoreWebView2* view) {
  const auto menus = ComPtr<ICoreWebView2>::share(view).as<ICoreWebView2_11>(IID_ICoreWebView2_11);
  if (!menus)
    return false;
  const auto requested = make_handler<ICoreWebView2ContextMenuRequestedEventHandler>(
      IID_ICoreWebView2ContextMenuRequestedEventHandler,
      [](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) {
        return on_requested(args);
      });
  EventRegistrationToken token{};
  return SUCCEEDED(menus->add_ContextMenuRequested(requested.get(), &token));
}

} // namespace shell::win32
