#pragma once

#include <string>

namespace shell::win32 {

// The page side of the IPC bridge with this process's invoke key: `window.__MOVRA_IPC__` with
// invoke, transformCallback, unregisterCallback and callback, as on Linux.
std::string bridge_script(const std::string& invoke_key);

// `script`, run only in the top frame of the app origin. WebView2 runs scripts added for document
// creation in every frame of every origin, unlike WebKit's user scripts with an allow list.
std::string for_app_top_frame(const std::string& script);

} // namespace shell::win32
