#include "shell/platform/win32/win32.task_dialog.h"

#include "platform/windows/wide_text.h"

namespace shell::win32 {

namespace {

// Clear of IDOK, IDCANCEL and the other ids that the system gives its own buttons.
constexpr int kFirstButtonId = 100;

PCWSTR icon_for(MessageKind kind) {
  switch (kind) {
  case MessageKind::warning:
    return TD_WARNING_ICON;
  case MessageKind::error:
    return TD_ERROR_ICON;
  default:
    return TD_INFORMATION_ICON;
  }
}

int id_of(std::size_t index) {
  return kFirstButtonId + static_cast<int>(index);
}

} // namespace

TaskDialogPlan plan_task_dialog(const MessageDialog& dialog, const std::string& fallback_title) {
  using movra::platform::widen;
  TaskDialogPlan plan;
  plan.window_title = widen(dialog.title.empty() ? fallback_title : dialog.title);
  plan.content = widen(dialog.message);
  plan.icon = icon_for(dialog.kind);
  const std::size_t count = dialog.buttons.size();
  plan.labels.reserve(count);
  for (std::size_t shown = 0; shown < count; ++shown)
    plan.labels.push_back(widen(dialog.buttons[count - 1 - shown]));
  for (std::size_t shown = 0; shown < count; ++shown)
    plan.buttons.push_back({id_of(count - 1 - shown), plan.labels[shown].c_str()});
  plan.default_button = id_of(dialog.default_button);
  return plan;
}

std::optional<std::size_t> pressed_button(const MessageDialog& dialog, int id) {
  if (id < kFirstButtonId)
    return std::nullopt;
  const auto index = static_cast<std::size_t>(id - kFirstButtonId);
  return index < dialog.buttons.size() ? std::optional(index) : std::nullopt;
}

std::optional<std::size_t> run_task_dialog(const MessageDialog& dialog, HWND parent,
                                           const std::string& fallback_title) {
  const TaskDialogPlan plan = plan_task_dialog(dialog, fallback_title);
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = parent;
  // Escape and the close button answer as the page's cancel answer, as on other desktops.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = plan.window_title.c_str();
  config.pszMainIcon = plan.icon;
  config.pszContent = plan.content.c_str();
  config.cButtons = static_cast<UINT>(plan.buttons.size());
  config.pButtons = plan.buttons.data();
  config.nDefaultButton = plan.default_button;
  int id = IDCANCEL;
  if (FAILED(TaskDialogIndirect(&config, &id, nullptr, nullptr)))
    return std::nullopt;
  return pressed_button(dialog, id);
}

} // namespace shell::win32
