#include "shell/platform/win32/win32.desktop.h"

#include "shell/core/context.h"
#include "shell/platform/win32/win32.task_dialog.h"

namespace shell::win32 {

void Win32Desktop::show_message(MessageDialog dialog, ButtonPressed pressed) {
  later([this, dialog = std::move(dialog), pressed = std::move(pressed)] {
    pressed(
        run_task_dialog(dialog, find_window(dialog.window_label), app_->context().product_name));
  });
}

} // namespace shell::win32
