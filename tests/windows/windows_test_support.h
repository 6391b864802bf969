#pragma once

#include "platform/windows/wide_text.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace movra::windows_testing {

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TempFolder {
public:
  TempFolder() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = base / ("movra-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) {
        return;
      }
    }
    throw std::runtime_error("cannot create a temporary folder");
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path as the code under test takes paths: UTF-8.
  std::string utf8(const std::filesystem::path& relative = {}) const {
    const std::u8string text = (relative.empty() ? path_ : path_ / relative).u8string();
    return {text.begin(), text.end()};
  }

private:
  std::filesystem::path path_;
};

// Sets (or with nullopt removes) a variable in the process's environment block, which started
// children inherit, and puts the old value back at the end.
class ScopedEnvironment {
public:
  ScopedEnvironment(std::wstring name, const std::optional<std::wstring>& value)
      : name_(std::move(name)) {
    const DWORD needed = GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
    if (needed > 0) {
      std::wstring old(needed, L'\0');
      old.resize(GetEnvironmentVariableW(name_.c_str(), old.data(), needed));
      old_ = old;
    }
    set(value);
  }
  ~ScopedEnvironment() { set(old_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  void set(const std::optional<std::wstring>& value) {
    SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
  }

  std::wstring name_;
  std::optional<std::wstring> old_;
};

inline std::wstring wide_path(const std::filesystem::path& path) {
  return path.wstring();
}

inline std::string utf8(const std::wstring& text) {
  return platform::narrow(text).value();
}

inline std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string{std::istreambuf_iterator<char>(in), {}};
}

inline void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// The folder of the running test program; the other programs of the build lie beside it.
inline std::filesystem::path program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return std::filesystem::path{path}.parent_path();
    }
    path.resize(path.size() * 2);
  }
}

// What the system's own parser makes of a command line.
inline std::vector<std::string> split_by_the_system(const std::string& command_line) {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(
      CommandLineToArgvW(platform::widen(command_line).c_str(), &count), &LocalFree);
  std::vector<std::string> split;
  for (int i = 0; arguments != nullptr && i < count; ++i) {
    split.push_back(utf8(arguments.get()[i]));
  }
  return split;
}

// Runs the thread's message loop until `done` holds or ten seconds have passed.
inline bool pump_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
  return done();
}

} // namespace movra::windows_testing
