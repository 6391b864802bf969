// A stand-in for a player: writes its own path and the command line it was given, as UTF-8 lines,
// to the file named by MOVRA_PLAYER_RECORD. The record appears whole or not at all, so a test can
// wait for it.
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::wstring own_path() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

std::wstring record_path() {
  std::wstring path(32768, L'\0');
  path.resize(GetEnvironmentVariableW(L"MOVRA_PLAYER_RECORD", path.data(),
                                      static_cast<DWORD>(path.size())));
  return path;
}

} // namespace

int main() {
  const std::wstring record = record_path();
  if (record.empty()) {
    return 2;
  }
  const std::wstring unfinished = record + L".tmp";
  {
    std::ofstream out(std::filesystem::path{unfinished}, std::ios::binary);
    out << movra::platform::narrow(own_path()).value_or("?") << '\n'
        << movra::platform::narrow(GetCommandLineW()).value_or("?");
    if (!out) {
      return 3;
    }
  }
  return MoveFileExW(unfinished.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
