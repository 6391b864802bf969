#pragma once

#include <string>
#include <string_view>

namespace shell {

// The page side of the IPC bridge, `window.__MOVRA_IPC__` with invoke, transformCallback,
// unregisterCallback and callback. `transport` is the platform's script that defines
// `invoke(cmd, args)` returning a Promise of the answer; it sees the invoke key as `key`. The key
// lives only in this script's closure, so no other script can produce a call that native code
// accepts.
std::string bridge_script(const std::string& invoke_key, std::string_view transport);

} // namespace shell
