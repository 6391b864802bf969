#pragma once

#include "shell/core/desktop.h"

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace shell::win32 {

// A message dialog as TaskDialogIndirect shows it: every button a custom one with the page's own
// label ("Ja", "Nein", ...), in the Windows order, which puts the affirmative button first where
// the shell's list has it last.
struct TaskDialogPlan {
  std::wstring window_title;
  std::wstring content;
  PCWSTR icon = nullptr; // one of the TD_*_ICON resources
  std::vector<std::wstring> labels;
  std::vector<TASKDIALOG_BUTTON> buttons; // points into labels, in the order shown
  int default_button = 0;                 // the id that Return presses
};

// `fallback_title` names the window when the page gave no title.
TaskDialogPlan plan_task_dialog(const MessageDialog& dialog, const std::string& fallback_title);

// The index in the shell's list of the button with this id; nothing for IDCANCEL, which Escape
// and the close button give.
std::optional<std::size_t> pressed_button(const MessageDialog& dialog, int id);

// Shows the dialog, modal to `parent`, and answers which of the shell's buttons was pressed.
std::optional<std::size_t> run_task_dialog(const MessageDialog& dialog, HWND parent,
                                           const std::string& fallback_title);

} // namespace shell::win32
