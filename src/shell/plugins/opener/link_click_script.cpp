#include "shell/plugins/opener/link_click_script.h"

namespace shell::opener {

const std::string& link_click_script() {
  static const std::string script = R"JS((() => {
  const schemes = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!link || !link.href) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href, window.location.href);
    } catch {
      return;
    }
    if (!schemes.includes(url.protocol)) return;
    event.preventDefault();
    window.__MOVRA_IPC__.invoke("plugin:opener|open_url", { url: url.href }).catch(() => {});
  });
})();)JS";
  return script;
}

} // namespace shell::opener
