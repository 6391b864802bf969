#pragma once

// WebView2.h includes this Windows SDK header, which mingw-w64 does not have; the type is all
// that WebView2.h needs of it.
#include <cstdint>

typedef struct EventRegistrationToken {
  std::int64_t value;
} EventRegistrationToken;
