#pragma once

// The runtime's context menu as ContextMenuRequested hands it to the program: the items the
// engine would show for what was right-clicked, which the program may take out, and what is
// left of them once its handlers are done.
#include "standin.com.h"
#include "standin.deferral.h"
#include "standin.link.h"

#include <string>
#include <vector>

namespace standin {

class ContextMenuItemCollection;

class ContextMenuItem final : public ComObject<ICoreWebView2ContextMenuItem> {
public:
  // A submenu has `children`; any other item has none.
  ContextMenuItem(std::wstring name, std::wstring label, INT32 command_id,
                  COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind,
                  ComPtr<ContextMenuItemCollection> children = {});
  const std::wstring& name() const { return name_; }

  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_Label(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_CommandId(INT32* value) override;
  HRESULT STDMETHODCALLTYPE get_ShortcutKeyDescription(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_Icon(IStream** value) override;
  HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* value) override;
  HRESULT STDMETHODCALLTYPE put_IsEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsChecked(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsChecked(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE get_Children(ICoreWebView2ContextMenuItemCollection** value) override;
  HRESULT STDMETHODCALLTYPE add_CustomItemSelected(
      ICoreWebView2CustomItemSelectedEventHandler* handler, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_CustomItemSelected(EventRegistrationToken token) override;

private:
  bool answers(REFIID iid) const override { return iid == IID_ICoreWebView2ContextMenuItem; }

  std::wstring name_;
  std::wstring label_;
  INT32 command_id_;
  COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind_;
  BOOL enabled_ = TRUE;
  BOOL checked_ = FALSE;
  ComPtr<ContextMenuItemCollection> children_;
};

class ContextMenuItemCollection final : public ComObject<ICoreWebView2ContextMenuItemCollection> {
public:
  explicit ContextMenuItemCollection(std::vector<ComPtr<ICoreWebView2ContextMenuItem>> items)
      : items_(std::move(items)) {}
  // The items' names in menu order, "separator" for each separator.
  std::vector<std::string> names() const;

  HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index,
                                            ICoreWebView2ContextMenuItem** value) override;
  HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) override;
  HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32 index,
                                               ICoreWebView2ContextMenuItem* value) override;

private:
  bool answers(REFIID iid) const override {
    return iid == IID_ICoreWebView2ContextMenuItemCollection;
  }

  std::vector<ComPtr<ICoreWebView2ContextMenuItem>> items_;
};

class ContextMenuRequestedArgs final
    : public ComObject<ICoreWebView2ContextMenuRequestedEventArgs> {
public:
  ContextMenuRequestedArgs(ComPtr<ContextMenuItemCollection> items, POINT location)
      : items_(std::move(items)), location_(location) {}
  DeferralGate& gate() { return gate_; }
  // What the runtime does once the handlers are done: shows the items left unless handled.
  Json outcome() const;

  HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** value) override;
  HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** value) override;
  HRESULT STDMETHODCALLTYPE get_Location(POINT* value) override;
  HRESULT STDMETHODCALLTYPE put_SelectedCommandId(INT32 value) override;
  HRESULT STDMETHODCALLTYPE get_SelectedCommandId(INT32* value) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override;

private:
  bool answers(REFIID iid) const override {
    return iid == IID_ICoreWebView2ContextMenuRequestedEventArgs;
  }

  ComPtr<ContextMenuItemCollection> items_;
  POINT location_;
  INT32 selected_command_id_ = -1;
  BOOL handled_ = FALSE;
  DeferralGate gate_;
};

// The menu the engine builds for a right-click on `target` ("page", "selection", "editable",
// "link" or "image"), as Edge's WebView2 names its items; an unknown target gets the page's.
ComPtr<ContextMenuItemCollection> engine_context_menu(const std::string& target);

} // namespace standin
