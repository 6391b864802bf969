#include "standin.user_data_folder.h"

#include "platform/windows/unique_handle.h"

#include <cstdint>
#include <string>

namespace standin {

namespace {

// 100-nanosecond units of the system clock, as FILETIME counts them.
std::uint64_t now() {
  FILETIME time{};
  GetSystemTimeAsFileTime(&time);
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

constexpr std::uint64_t kTicksPerSecond = 10'000'000;

} // namespace

UserDataFolder::UserDataFolder(std::wstring path) : path_(std::move(path)) {
  // The runtime makes the folder when it does not exist.
  CreateDirectoryW(path_.c_str(), nullptr);
}

bool UserDataFolder::busy(unsigned busy_seconds) const {
  const movra::platform::UniqueHandle file(CreateFileW(marker().c_str(), GENERIC_READ,
                                                       FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  std::uint64_t ended = 0;
  DWORD read = 0;
  if (!file || !ReadFile(file.get(), &ended, sizeof(ended), &read, nullptr) ||
      read != sizeof(ended))
    return false;
  return now() < ended + busy_seconds * kTicksPerSecond;
}

// Called as the process ends, when the C++ runtime may be gone already: system calls only.
void UserDataFolder::program_ended() const {
  const movra::platform::UniqueHandle file(CreateFileW(
      marker().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::uint64_t ended = now();
  DWORD written = 0;
  if (file)
    WriteFile(file.get(), &ended, sizeof(ended), &written, nullptr);
}

} // namespace standin
