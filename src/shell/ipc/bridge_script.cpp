#include "shell/ipc/bridge_script.h"

#include "shell/core/json.h"

namespace shell {

std::string bridge_script(const std::string& invoke_key, std::string_view transport) {
  return "(() => {\n  const key = " + Json(invoke_key).dump() + ";\n" + std::string(transport) +
         R"JS(
  const callbacks = new Map();
  let nextCallback = 1;
  const bridge = {
    invoke,
    transformCallback(handler, once = false) {
      const id = nextCallback++;
      callbacks.set(id, (message) => {
        if (once) callbacks.delete(id);
        handler(message);
      });
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    callback(id, message) {
      const handler = callbacks.get(id);
      if (handler) handler(message);
    },
  };
  Object.defineProperty(window, "__MOVRA_IPC__", { value: Object.freeze(bridge) });
})();)JS";
}

} // namespace shell
