#pragma once

#include "shell/platform/win32/win32.webview2.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace shell::win32 {

// The web view cannot exist in this process: the loader, the runtime or its environment is
// missing. Its text is the technical detail, in English.
class WebViewUnavailable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// WebView2Loader.dll from the executable's own folder, loaded at run time so that a missing file
// is a message to the user rather than a system error box before the program even starts.
class WebView2Loader {
public:
  // Throws WebViewUnavailable when the file, its entry points or an installed runtime is missing.
  WebView2Loader();
  ~WebView2Loader();
  WebView2Loader(const WebView2Loader&) = delete;
  WebView2Loader& operator=(const WebView2Loader&) = delete;

  // The version of the runtime that environments will use, e.g. "131.0.2903.70".
  const std::string& runtime_version() const { return runtime_version_; }

  HRESULT
  create_environment(const std::wstring& user_data_folder,
                     ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) const;

private:
  using CreateEnvironment =
      HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

  HMODULE module_ = nullptr;
  CreateEnvironment create_ = nullptr;
  std::string runtime_version_;
};

// The running executable, and the folder that holds it with a trailing separator.
std::wstring executable_path();
std::wstring executable_folder();

// "HRESULT 0x80070002", the form in which the WebView2 documentation lists its failures.
std::string hresult_text(HRESULT result);

} // namespace shell::win32
