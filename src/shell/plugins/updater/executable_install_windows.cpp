#include "shell/plugins/updater/executable_install.h"

#include "platform/windows/system_error_text.h"
#include "platform/windows/unique_handle.h"
#include "shell/plugins/updater/installer_kind.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace shell::updater {

namespace {

using movra::platform::last_system_error_text;
using movra::platform::UniqueHandle;

constexpr std::wstring_view kInstallerName = L"update-setup.exe";
constexpr std::wstring_view kFolderPrefix = L"movra-update-";
// Less than the installer waits for the program to end (movra-downloader.nsi.in).
constexpr std::chrono::seconds kProgramClosesWithin{10};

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
  const std::wstring stem =
      std::wstring(kFolderPrefix) + std::to_wstring(GetCurrentProcessId()) + L"-";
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

std::filesystem::path installers_folder(const std::filesystem::path& target) {
  return target.empty() ? temporary_folder() : target;
}

std::filesystem::path program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return {};
    if (length < path.size()) {
      path.resize(length);
      return std::filesystem::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

// The installer's update mode: it asks nothing and shows its progress only, installs over this
// copy wherever it lies, and starts the program again when it is done. /D= must come last; it
// takes the rest of the line as the folder, blanks included and without quotes.
std::wstring update_arguments() {
  const std::filesystem::path folder = program_folder();
  return folder.empty() ? L"/UPDATE" : L"/UPDATE /D=" + folder.wstring();
}

std::optional<std::string> start_installer(const std::filesystem::path& target,
                                           std::string_view bytes,
                                           const std::function<void()>& close_program) {
  const auto folder = new_folder(installers_folder(target));
  if (!folder)
    return failure("cannot create a folder for the installer");
  const auto installer = *folder / kInstallerName;
  if (auto error = save(installer, bytes))
    return error;
  const std::wstring arguments = update_arguments();
  const auto started = reinterpret_cast<INT_PTR>(ShellExecuteW(
      nullptr, L"open", installer.c_str(), arguments.c_str(), folder->c_str(), SW_SHOWNORMAL));
  if (started <= 32)
    return failure("cannot start the installer");
  // The installer replaces this program's files, which it can only do once the program is gone,
  // and the new program needs the web view's profile, which the browser processes hold until
  // they have ended: the program closes as when the user closes it. A close that hangs is not
  // waited for beyond the installer's patience.
  close_program();
  std::this_thread::sleep_for(kProgramClosesWithin);
  std::fflush(nullptr);
  std::_Exit(0);
}

struct SearchClose {
  void operator()(HANDLE search) const {
    if (search != INVALID_HANDLE_VALUE)
      FindClose(search);
  }
};

using Search = std::unique_ptr<void, SearchClose>;

// An installer that still runs cannot be deleted, so its folder stays for a later try.
void remove_installer_folder(const std::filesystem::path& folder) {
  DeleteFileW((folder / kInstallerName).c_str());
  RemoveDirectoryW(folder.c_str());
}

} // namespace

void remove_finished_installers(const std::filesystem::path& target) {
  const std::filesystem::path parent = installers_folder(target);
  if (parent.empty())
    return;
  WIN32_FIND_DATAW found{};
  const Search search(FindFirstFileExW((parent / (std::wstring(kFolderPrefix) + L"*")).c_str(),
                                       FindExInfoBasic, &found, FindExSearchLimitToDirectories,
                                       nullptr, 0));
  if (search.get() == INVALID_HANDLE_VALUE)
    return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      remove_installer_folder(parent / found.cFileName);
  } while (FindNextFileW(search.get(), &found));
}

std::optional<std::string> install_update(const std::filesystem::path& target,
                                          std::string_view bytes,
                                          const std::function<void()>& close_program) {
  if constexpr (kInstallerKind == InstallerKind::nsis)
    return start_installer(target, bytes, close_program);
  else
    return "this build of the program has no installer that could install the update";
}

} // namespace shell::updater
