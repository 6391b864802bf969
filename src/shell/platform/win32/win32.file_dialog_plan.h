#pragma once

#include "shell/core/desktop.h"

#include <windows.h>

#include <shobjidl.h>

#include <string>
#include <vector>

namespace shell::win32 {

struct FileTypeFilter {
  std::wstring name;
  std::wstring pattern; // "*.mp4;*.mkv"
};

// A file dialog as IFileOpenDialog or IFileSaveDialog shows it.
struct FileDialogPlan {
  bool save = false;
  FILEOPENDIALOGOPTIONS options = 0;
  std::wstring title;
  std::wstring folder;    // where the dialog starts; empty for the system's choice
  std::wstring file_name; // the name proposed, for a save dialog or a file to open
  std::vector<FileTypeFilter> filters;
};

FileDialogPlan plan_file_dialog(const FileDialog& dialog);

} // namespace shell::win32
