#include "platform/windows/long_path.h"

#include "platform/path_text.h"

#include <windows.h>

#include <string_view>
#include <system_error>

namespace movra::platform {
namespace {

// CreateDirectoryW leaves room for an 8.3 file name below the folder it makes.
constexpr std::size_t kUsualLimit = MAX_PATH - 12;

constexpr std::wstring_view kExtended = L"\\\\?\\";
constexpr std::wstring_view kExtendedShare = L"\\\\?\\UNC\\";

bool is_on_share(const std::wstring& path) {
  return path.starts_with(L"\\\\") && !path.starts_with(kExtended);
}

} // namespace

std::filesystem::path absolute_path(const std::filesystem::path& path) {
  if (is_on_share(path.wstring())) {
    return path;
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal();
}

// The extended form takes every "." and ".." part as a name, so it gets the normal form.
std::wstring file_api_path(const std::filesystem::path& path) {
  const std::wstring usual = path.wstring();
  if (usual.starts_with(kExtended)) {
    return usual;
  }
  if (is_on_share(usual)) {
    return usual.size() < kUsualLimit
               ? usual
               : std::wstring(kExtendedShare) +
                     std::filesystem::path(usual.substr(2)).lexically_normal().wstring();
  }
  const std::wstring full = absolute_path(path).wstring();
  if (full.size() < kUsualLimit || full.size() < 3 || full[1] != L':' || full[2] != L'\\') {
    return usual;
  }
  return std::wstring(kExtended) + full;
}

std::wstring file_api_path(const std::string& utf8) {
  return file_api_path(utf8_path(utf8));
}

} // namespace movra::platform
