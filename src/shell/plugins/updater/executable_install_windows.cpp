#include "shell/plugins/updater/executable_install.h"

#include "platform/windows/system_error_text.h"
#include "platform/windows/unique_handle.h"
#include "shell/plugins/updater/installer_kind.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace shell::updater {

namespace {

using movra::platform::last_system_error_text;
using movra::platform::UniqueHandle;

constexpr std::wstring_view kInstallerName = L"update-setup.exe";

std::string failure(const std::string& what) {
  return "cannot install the update: " + what + ": " + last_system_error_text();
}

std::filesystem::path temporary_folder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  return length > 0 && length <= MAX_PATH ? std::filesystem::path(buffer) : std::filesystem::path();
}

// A folder that did not exist before, so nothing planted in a shared temporary folder can take
// the installer's place.
std::optional<std::filesystem::path> new_folder(const std::filesystem::path& parent) {
  const std::wstring stem = L"movra-update-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const auto folder = parent / (stem + std::to_wstring(GetTickCount64() + attempt));
    if (CreateDirectoryW(folder.c_str(), nullptr))
      return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      return std::nullopt;
  }
  return std::nullopt;
}

bool write_all(HANDLE file, std::string_view bytes) {
  constexpr std::size_t kLargestWrite = 1u << 30;
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min(bytes.size(), kLargestWrite));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

std::optional<std::string> save(const std::filesystem::path& installer, std::string_view bytes) {
  const UniqueHandle file(CreateFileW(installer.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return failure("cannot create the installer file");
  if (!write_all(file.get(), bytes) || !FlushFileBuffers(file.get()))
    return failure("cannot write the installer file");
  return std::nullopt;
}

std::optional<std::string> start_installer(const std::filesystem::path& target,
                                           std::string_view bytes) {
  const auto folder = new_folder(target.empty() ? temporary_folder() : target);
  if (!folder)
    return failure("cannot create a folder for the installer");
  const auto installer = *folder / kInstallerName;
  if (auto error = save(installer, bytes))
    return error;
  const auto started = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", installer.c_str(), nullptr, folder->c_str(), SW_SHOWNORMAL));
  if (started <= 32)
    return failure("cannot start the installer");
  // The installer replaces this program's files, which it can only do once the program is gone.
  std::_Exit(0);
}

} // namespace

std::optional<std::string> install_update(const std::filesystem::path& target,
                                          std::string_view bytes) {
  if constexpr (kInstallerKind == InstallerKind::nsis)
    return start_installer(target, bytes);
  else
    return "this build of the program has no installer that could install the update";
}

} // namespace shell::updater
