#include "shell/platform/win32/win32.desktop.h"

#include "platform/windows/wide_text.h"
#include "shell/platform/win32/win32.com.h"
#include "shell/platform/win32/win32.file_dialog_plan.h"

#include <shobjidl.h>

namespace shell::win32 {

namespace {

std::optional<std::string> item_path(IShellItem* item) {
  CoTaskMemory<wchar_t> path;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, path.put())) || !path.get())
    return std::nullopt;
  return movra::platform::narrow(path.get());
}

ComPtr<IFileDialog> make_dialog(bool save) {
  ComPtr<IFileDialog> dialog;
  CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                   CLSCTX_INPROC_SERVER, IID_IFileDialog, reinterpret_cast<void**>(dialog.put()));
  return dialog;
}

void apply(IFileDialog* dialog, const FileDialogPlan& plan) {
  dialog->SetOptions(plan.options);
  if (!plan.title.empty())
    dialog->SetTitle(plan.title.c_str());
  if (!plan.file_name.empty())
    dialog->SetFileName(plan.file_name.c_str());
  if (!plan.folder.empty()) {
    ComPtr<IShellItem> folder;
    if (SUCCEEDED(SHCreateItemFromParsingName(plan.folder.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(folder.put()))))
      dialog->SetFolder(folder.get());
  }
  std::vector<COMDLG_FILTERSPEC> filters;
  for (const auto& filter : plan.filters)
    filters.push_back({filter.name.c_str(), filter.pattern.c_str()});
  if (!filters.empty())
    dialog->SetFileTypes(static_cast<UINT>(filters.size()), filters.data());
}

std::vector<std::string> chosen_paths(IFileDialog* dialog, bool save) {
  std::vector<std::string> paths;
  if (!save) {
    auto open = ComPtr<IFileDialog>::share(dialog).as<IFileOpenDialog>(IID_IFileOpenDialog);
    ComPtr<IShellItemArray> items;
    DWORD count = 0;
    if (open && SUCCEEDED(open->GetResults(items.put())) && SUCCEEDED(items->GetCount(&count))) {
      for (DWORD i = 0; i < count; ++i) {
        ComPtr<IShellItem> item;
        if (SUCCEEDED(items->GetItemAt(i, item.put())))
          if (auto path = item_path(item.get()))
            paths.push_back(std::move(*path));
      }
      return paths;
    }
  }
  ComPtr<IShellItem> item;
  if (SUCCEEDED(dialog->GetResult(item.put())))
    if (auto path = item_path(item.get()))
      paths.push_back(std::move(*path));
  return paths;
}

} // namespace

void Win32Desktop::choose_files(FileDialog request, FilesChosen chosen) {
  later([this, request = std::move(request), chosen = std::move(chosen)] {
    const FileDialogPlan plan = plan_file_dialog(request);
    const ComPtr<IFileDialog> dialog = make_dialog(plan.save);
    if (!dialog) {
      chosen({});
      return;
    }
    apply(dialog.get(), plan);
    // Cancelling is a failed Show too; both leave nothing chosen.
    if (FAILED(dialog->Show(find_window(request.window_label)))) {
      chosen({});
      return;
    }
    chosen(chosen_paths(dialog.get(), plan.save));
  });
}

} // namespace shell::win32
