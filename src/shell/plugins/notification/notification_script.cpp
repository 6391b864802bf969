#include "shell/plugins/notification/notification_script.h"

namespace shell::notification {

const std::string& notification_script() {
  static const std::string script = R"JS((() => {
  const invoke = (cmd, args) => window.__MOVRA_IPC__.invoke(cmd, args);
  let permission = "default";
  class Notification extends EventTarget {
    constructor(title, options = {}) {
      super();
      if (arguments.length === 0) throw new TypeError("Notification needs a title");
      this.title = String(title);
      this.body = options.body ?? "";
      this.icon = options.icon ?? "";
      this.onerror = null;
      invoke("plugin:notification|notify", { options: { ...options, title: this.title } }).catch(
        (error) => {
          const event = new Event("error");
          event.error = error;
          this.dispatchEvent(event);
          if (typeof this.onerror === "function") this.onerror(event);
        },
      );
    }
    close() {}
    static get permission() {
      return permission;
    }
    static async requestPermission(callback) {
      permission = await invoke("plugin:notification|request_permission", {});
      if (typeof callback === "function") callback(permission);
      return permission;
    }
  }
  Object.defineProperty(window, "Notification", {
    value: Notification,
    writable: false,
    configurable: false,
  });
})();)JS";
  return script;
}

} // namespace shell::notification
