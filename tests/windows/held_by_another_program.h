#pragma once

#include "platform/windows/unique_handle.h"
#include "windows_test_support.h"

#include <windows.h>

#include <filesystem>
#include <string>

namespace movra::windows_testing {

// Another program holding `file` open, sharing it for reading only, until it lets go after
// `milliseconds` or the end of the test.
class HeldByAnotherProgram {
public:
  HeldByAnotherProgram(const std::filesystem::path& file, unsigned milliseconds) {
    const std::filesystem::path ready = file.parent_path() / L"held";
    const std::filesystem::path holder = program_folder() / L"movra-file-holder.exe";
    std::wstring command_line = L"\"" + holder.wstring() + L"\" \"" + file.wstring() + L"\" " +
                                std::to_wstring(milliseconds) + L" \"" + ready.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(holder.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started)) {
      return;
    }
    process_.reset(started.hProcess);
    platform::UniqueHandle thread(started.hThread);
    for (int waited = 0; waited < 1000 && !std::filesystem::exists(ready); ++waited) {
      Sleep(10);
    }
    holds_ = std::filesystem::exists(ready);
  }
  ~HeldByAnotherProgram() {
    TerminateProcess(process_.get(), 0);
    WaitForSingleObject(process_.get(), INFINITE);
  }
  HeldByAnotherProgram(const HeldByAnotherProgram&) = delete;
  HeldByAnotherProgram& operator=(const HeldByAnotherProgram&) = delete;

  bool holds() const { return holds_; }

private:
  platform::UniqueHandle process_;
  bool holds_ = false;
};

} // namespace movra::windows_testing
