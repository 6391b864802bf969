#include "shell/platform/win32/win32.page_scripts.h"

#include "shell/core/json.h"
#include "shell/platform/win32/win32.origin.h"

namespace shell::win32 {

// chrome.webview.postMessage has no reply, so each call carries a number and the answer comes
// back as a web message naming it. The key lives only in this closure, so no other script can
// produce a call that native code accepts.
std::string bridge_script(const std::string& invoke_key) {
  return for_app_top_frame(R"JS((() => {
  const key = )JS" + Json(invoke_key).dump() +
                           R"JS(;
  const webview = window.chrome.webview;
  const post = webview.postMessage.bind(webview);
  const pending = new Map();
  let nextCall = 1;
  webview.addEventListener("message", (event) => {
    const answer = event.data;
    if (!answer || typeof answer !== "object" || !pending.has(answer.call)) return;
    const settle = pending.get(answer.call);
    pending.delete(answer.call);
    settle(answer);
  });
  const callbacks = new Map();
  let nextCallback = 1;
  const bridge = {
    invoke(cmd, args = {}) {
      return new Promise((resolve, reject) => {
        const call = nextCall++;
        pending.set(call, (answer) => (answer.ok ? resolve(answer.value) : reject(answer.value)));
        post(JSON.stringify({ key, call, cmd, args }));
      });
    },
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
})();)JS");
}

std::string for_app_top_frame(const std::string& script) {
  return "if (window === window.top && window.location.origin === " +
         Json(std::string(kAppOrigin)).dump() + ") {\n" + script + "\n}\n";
}

} // namespace shell::win32
