#include "standin.context_menu.h"

namespace standin {

namespace {

constexpr auto kCommand = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
constexpr auto kSeparator = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR;
constexpr auto kSubmenu = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SUBMENU;
constexpr auto kRadio = COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_RADIO;

struct EngineItem {
  const wchar_t* name;
  const wchar_t* label;
  COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind = kCommand;
};

// Command ids are the engine's own and differ between its versions; a program tells the items
// apart by name.
ComPtr<ContextMenuItemCollection> collection(std::initializer_list<EngineItem> entries,
                                             INT32& next_id) {
  std::vector<ComPtr<ICoreWebView2ContextMenuItem>> items;
  for (const EngineItem& entry : entries) {
    ComPtr<ContextMenuItemCollection> children;
    if (entry.kind == kSubmenu)
      children = collection({{L"other", L"Default", kRadio},
                             {L"other", L"Left to Right", kRadio},
                             {L"other", L"Right to Left", kRadio}},
                            next_id);
    const auto item =
        make<ContextMenuItem>(entry.name, entry.label, next_id++, entry.kind, std::move(children));
    items.push_back(ComPtr<ICoreWebView2ContextMenuItem>::share(item.get()));
  }
  return make<ContextMenuItemCollection>(std::move(items));
}

const EngineItem kSeparatorItem{L"separator", L"", kSeparator};
const EngineItem kInspect{L"inspectElement", L"Inspect"};

} // namespace

ContextMenuItem::ContextMenuItem(std::wstring name, std::wstring label, INT32 command_id,
                                 COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind,
                                 ComPtr<ContextMenuItemCollection> children)
    : name_(std::move(name)), label_(std::move(label)), command_id_(command_id), kind_(kind),
      children_(std::move(children)) {}

HRESULT ContextMenuItem::get_Name(LPWSTR* value) {
  return hand_out(name_, value);
}

HRESULT ContextMenuItem::get_Label(LPWSTR* value) {
  return hand_out(label_, value);
}

HRESULT ContextMenuItem::get_CommandId(INT32* value) {
  return hand_out(command_id_, value);
}

HRESULT ContextMenuItem::get_ShortcutKeyDescription(LPWSTR* value) {
  return hand_out(std::wstring_view(), value);
}

HRESULT ContextMenuItem::get_Icon(IStream** value) {
  return hand_out(ComPtr<IStream>(), value);
}

HRESULT ContextMenuItem::get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* value) {
  return hand_out(kind_, value);
}

HRESULT ContextMenuItem::put_IsEnabled(BOOL value) {
  enabled_ = value;
  return S_OK;
}

HRESULT ContextMenuItem::get_IsEnabled(BOOL* value) {
  return hand_out(enabled_, value);
}

HRESULT ContextMenuItem::put_IsChecked(BOOL value) {
  checked_ = value;
  return S_OK;
}

HRESULT ContextMenuItem::get_IsChecked(BOOL* value) {
  return hand_out(checked_, value);
}

HRESULT ContextMenuItem::get_Children(ICoreWebView2ContextMenuItemCollection** value) {
  return hand_out(children_, value);
}

// Only items that a program made itself report their selection.
HRESULT ContextMenuItem::add_CustomItemSelected(ICoreWebView2CustomItemSelectedEventHandler*,
                                                EventRegistrationToken*) {
  return E_NOTIMPL;
}

HRESULT ContextMenuItem::remove_CustomItemSelected(EventRegistrationToken) {
  return S_OK;
}

std::vector<std::string> ContextMenuItemCollection::names() const {
  std::vector<std::string> names;
  for (const auto& item : items_) {
    shell::win32::CoTaskMemory<wchar_t> name;
    item->get_Name(name.put());
    names.push_back(name.get() ? utf8(name.get()) : "");
  }
  return names;
}

HRESULT ContextMenuItemCollection::get_Count(UINT32* value) {
  return hand_out(static_cast<UINT32>(items_.size()), value);
}

HRESULT ContextMenuItemCollection::GetValueAtIndex(UINT32 index,
                                                   ICoreWebView2ContextMenuItem** value) {
  if (index >= items_.size())
    return E_INVALIDARG;
  return hand_out(items_[index], value);
}

HRESULT ContextMenuItemCollection::RemoveValueAtIndex(UINT32 index) {
  if (index >= items_.size())
    return E_INVALIDARG;
  items_.erase(items_.begin() + index);
  return S_OK;
}

HRESULT ContextMenuItemCollection::InsertValueAtIndex(UINT32 index,
                                                      ICoreWebView2ContextMenuItem* value) {
  if (!value)
    return E_POINTER;
  if (index > items_.size())
    return E_INVALIDARG;
  items_.insert(items_.begin() + index, ComPtr<ICoreWebView2ContextMenuItem>::share(value));
  return S_OK;
}

Json ContextMenuRequestedArgs::outcome() const {
  return {{"handled", handled_ != FALSE},
          {"items", items_->names()},
          {"selectedCommandId", selected_command_id_}};
}

HRESULT ContextMenuRequestedArgs::get_MenuItems(ICoreWebView2ContextMenuItemCollection** value) {
  return hand_out(items_, value);
}

// The driver tells only which kind of element was right-clicked, not the element itself.
HRESULT ContextMenuRequestedArgs::get_ContextMenuTarget(ICoreWebView2ContextMenuTarget**) {
  return E_NOTIMPL;
}

HRESULT ContextMenuRequestedArgs::get_Location(POINT* value) {
  return hand_out(location_, value);
}

HRESULT ContextMenuRequestedArgs::put_SelectedCommandId(INT32 value) {
  selected_command_id_ = value;
  return S_OK;
}

HRESULT ContextMenuRequestedArgs::get_SelectedCommandId(INT32* value) {
  return hand_out(selected_command_id_, value);
}

HRESULT ContextMenuRequestedArgs::put_Handled(BOOL value) {
  handled_ = value;
  return S_OK;
}

HRESULT ContextMenuRequestedArgs::get_Handled(BOOL* value) {
  return hand_out(handled_, value);
}

HRESULT ContextMenuRequestedArgs::GetDeferral(ICoreWebView2Deferral** deferral) {
  return hand_out(gate_.take(), deferral);
}

ComPtr<ContextMenuItemCollection> engine_context_menu(const std::string& target) {
  INT32 next_id = 50100;
  if (target == "selection")
    return collection({{L"copy", L"Copy"},
                       {L"copyLinkToHighlight", L"Copy link to highlight"},
                       kSeparatorItem,
                       {L"other", L"Search the web"},
                       {L"print", L"Print"},
                       {L"share", L"Share"},
                       {L"webCapture", L"Screenshot"},
                       kSeparatorItem,
                       kInspect},
                      next_id);
  if (target == "editable")
    return collection({{L"emoji", L"Emoji"},
                       kSeparatorItem,
                       {L"undo", L"Undo"},
                       {L"redo", L"Redo"},
                       kSeparatorItem,
                       {L"cut", L"Cut"},
                       {L"copy", L"Copy"},
                       {L"paste", L"Paste"},
                       {L"pasteAndMatchStyle", L"Paste as plain text"},
                       {L"selectAll", L"Select all"},
                       kSeparatorItem,
                       {L"writingDirection", L"Writing direction", kSubmenu},
                       kSeparatorItem,
                       kInspect},
                      next_id);
  if (target == "link")
    return collection({{L"openLinkInNewWindow", L"Open link in new window"},
                       {L"saveLinkAs", L"Save link as"},
                       {L"copyLinkLocation", L"Copy link"},
                       kSeparatorItem,
                       kInspect},
                      next_id);
  if (target == "image")
    return collection({{L"saveImageAs", L"Save image as"},
                       {L"copyImage", L"Copy image"},
                       {L"copyImageLocation", L"Copy image link"},
                       kSeparatorItem,
                       kInspect},
                      next_id);
  return collection({{L"back", L"Back"},
                     {L"forward", L"Forward"},
                     {L"reload", L"Refresh"},
                     kSeparatorItem,
                     {L"saveAs", L"Save as"},
                     {L"print", L"Print"},
                     {L"share", L"Share"},
                     {L"webCapture", L"Screenshot"},
                     kSeparatorItem,
                     kInspect},
                    next_id);
}

} // namespace standin
