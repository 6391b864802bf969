#include "download/curl_handles.h"

#include <mutex>

namespace movra::download {

void ensure_curl_initialized() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace movra::download
