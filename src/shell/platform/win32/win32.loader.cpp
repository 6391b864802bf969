#include "shell/platform/win32/win32.loader.h"

#include "platform/windows/system_error_text.h"
#include "platform/windows/wide_text.h"
#include "shell/platform/win32/win32.com.h"

#include <array>
#include <cstdio>

namespace shell::win32 {

namespace {

using VersionQuery = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

// Entry points are looked up by name; the cast from FARPROC is how GetProcAddress is used.
template <class Function> Function entry_point(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

std::wstring executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring executable_folder() {
  const std::wstring path = executable_path();
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::string hresult_text(HRESULT result) {
  std::array<char, 11> hex{};
  std::snprintf(hex.data(), hex.size(), "0x%08lX", static_cast<unsigned long>(result));
  return std::string("HRESULT ") + hex.data();
}

// The full path keeps the loader from being taken from the current folder or the search path.
WebView2Loader::WebView2Loader() {
  const std::wstring path = executable_folder() + L"WebView2Loader.dll";
  module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module_)
    throw WebViewUnavailable("WebView2Loader.dll could not be loaded from " +
                             movra::platform::narrow(path).value_or("the program's folder") + ": " +
                             movra::platform::last_system_error_text());
  create_ = entry_point<CreateEnvironment>(module_, "CreateCoreWebView2EnvironmentWithOptions");
  const auto query_version =
      entry_point<VersionQuery>(module_, "GetAvailableCoreWebView2BrowserVersionString");
  if (!create_ || !query_version) {
    FreeLibrary(module_);
    throw WebViewUnavailable("WebView2Loader.dll lacks its entry points");
  }
  CoTaskMemory<wchar_t> version;
  const HRESULT found = query_version(nullptr, version.put());
  if (FAILED(found) || !version.get()) {
    FreeLibrary(module_);
    throw WebViewUnavailable("no Microsoft Edge WebView2 runtime is installed" +
                             (FAILED(found) ? " (" + hresult_text(found) + ")" : std::string()));
  }
  runtime_version_ = movra::platform::narrow(version.get()).value_or("");
}

WebView2Loader::~WebView2Loader() {
  FreeLibrary(module_);
}

HRESULT WebView2Loader::create_environment(
    const std::wstring& user_data_folder,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) const {
  return create_(nullptr, user_data_folder.c_str(), nullptr, done);
}

} // namespace shell::win32
