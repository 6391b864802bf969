#include "shell/net/curl_handles.h"

#include <mutex>

namespace shell::net {

void ensure_curl_initialized() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace shell::net
