#include "shell/platform/win32/win32.desktop.h"

#include "shell/core/context.h"
#include "shell/platform/win32/win32.task_dialog_plan.h"

#include <commctrl.h>

namespace shell::win32 {

void Win32Desktop::show_message(MessageDialog dialog, ButtonPressed pressed) {
  later([this, dialog = std::move(dialog), pressed = std::move(pressed)] {
    const TaskDialogPlan plan = plan_task_dialog(dialog, app_->context().product_name);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = find_window(dialog.window_label);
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
      id = IDCANCEL;
    pressed(pressed_button(dialog, id));
  });
}

} // namespace shell::win32
