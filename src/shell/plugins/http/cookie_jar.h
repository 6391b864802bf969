#pragma once

#include "shell/net/curl_handles.h"

#include <array>
#include <filesystem>
#include <mutex>

namespace shell::http {

// Cookies of every service request, shared by all transfers and kept in a file that only the
// user may read, so that the service's session survives a restart.
class CookieJar {
public:
  explicit CookieJar(std::filesystem::path file);
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  void attach(CURL* easy);
  void save();

private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void unlock(CURL*, curl_lock_data data, void* self);

  std::filesystem::path file_;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
  net::CurlShare share_;
  std::mutex save_mutex_;
};

} // namespace shell::http
