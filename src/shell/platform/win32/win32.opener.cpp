#include "shell/platform/win32/win32.desktop.h"

#include "platform/windows/system_error_text.h"
#include "platform/windows/wide_text.h"
#include "platform/windows_command_line.h"

#include <shellapi.h>

namespace shell::win32 {

// With a program named, the target reaches it as one argument quoted by the rules by which
// programs split their command line; no command interpreter sees it.
void Win32Desktop::open(std::string target, std::string with, Done done) {
  later([target = std::move(target), with = std::move(with), done = std::move(done)] {
    using movra::platform::widen;
    const std::wstring file = widen(with.empty() ? target : with);
    const std::wstring parameters =
        with.empty() ? std::wstring() : widen(movra::platform::quote_windows_argument(target));
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = with.empty() ? L"open" : nullptr;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info))
      done(std::nullopt);
    else
      done(movra::platform::last_system_error_text());
  });
}

} // namespace shell::win32
