#pragma once

// The WebView2 SDK's header, for mingw-w64: its EventToken.h comes from sdk_shim/.
#include <windows.h>

#include <WebView2.h>
