/*
 * Connects page scripts to the native core through a WebKit script message handler that answers
 * each post with a reply. The constructor creates the content manager, connects handle_message,
 * registers the handler, and injects the bridge script carrying the core's invoke key at document
 * start, in top frames that match the page origin. Each message goes to the core together with the
 * window label and whether the attached view's current address is on the page origin. The core
 * answers through a send callback that turns its result into the JSON reply. attach must be given
 * the view first; until then every call counts as coming from outside the app page.
 */
#include "shell/platform/gtk/gtk.ipc.h"

#include "shell/core/app_core.h"
#include "shell/core/json.h"
#include "shell/core/page_origin.h"
#include "shell/ipc/bridge_script.h"
#include "shell/ipc/page_json.h"
#include "shell/platform/gtk/gtk.web_context.h"

#include <memory>

namespace shell::gtk {

namespace {

// Must match the detail of the signal connected below and the messageHandlers name used in
// kTransport.
constexpr const char* kHandlerName = "movra";

// WebKit's script message handler answers each post with a Promise of the reply. The bridge runs
// before any page script, and only in the top frame of the page origin.
constexpr std::string_view kTransport = R"JS(  const post = window.webkit.messageHandlers.movra;
  const invoke = (cmd, args = {}) =>
    post.postMessage(JSON.stringify({ key, cmd, args })).then((reply) => {
      const answer = JSON.parse(reply);
      if (answer.ok) return answer.value;
      throw answer.value;
    });)JS";

bool is_app_page(WebKitWebView* view, std::string_view page_origin) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && is_on_origin(uri, page_origin);
}

// Lets a shared_ptr hold a reference to a reply and release it.
struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const {
    webkit_script_message_reply_unref(reply);
  }
};

} // namespace

IpcBridge::IpcBridge(AppHandle app, std::string window_label, std::string page_origin)
    : app_(app), window_label_(std::move(window_label)), page_origin_(std::move(page_origin)),
      manager_(webkit_user_content_manager_new()) {
  // The detail after "::" limits this signal to messages for the handler registered on the next
  // line.
  handler_id_ = g_signal_connect(manager_.get(), "script-message-with-reply-received::movra",
                                 G_CALLBACK(handle_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager_.get(),
                                                                         kHandlerName, nullptr);
  const std::string allowed = user_script_pattern(page_origin_);
  // WebKit reads the allow list as a null-terminated array.
  const char* allow_list[] = {allowed.c_str(), nullptr};
  const std::string script = bridge_script(app.core().invoke_key(), kTransport);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(manager_.get(), user_script);
  // The local reference is released once the manager holds the script.
  webkit_user_script_unref(user_script);
}

IpcBridge::~IpcBridge() {
  // The manager can still be reachable through content_manager(), so the handler is disconnected
  // to stop it from calling handle_message on a destroyed bridge.
  g_signal_handler_disconnect(manager_.get(), handler_id_);
}

gboolean IpcBridge::handle_message(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self_pointer) {
  auto* self = static_cast<IpcBridge*>(self_pointer);
  // The reply needs a value of the page's script context; keep both until the answer comes.
  auto pending = std::shared_ptr<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply),
                                                           ReplyUnref());
  auto context = std::shared_ptr<JSCContext>(
      JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))), GObjectUnref());
  // send may run after this function returns; the captured shared pointers keep the reply and the
  // script context alive until the last copy of send is gone.
  auto send = [pending, context](bool ok, const Json& answer) {
    // reply_text builds the JSON that the transport parses: its ok field decides whether the page
    // resolves with value or throws it.
    const std::string text = reply_text(ok, answer);
    GObjectPtr<JSCValue> result(jsc_value_new_string(context.get(), text.c_str()));
    webkit_script_message_reply_return_value(pending.get(), result.get());
  };
  // Anything but a text is no call; the core answers it as a malformed message.
  GCharPtr text(jsc_value_is_string(value) ? jsc_value_to_string(value) : g_strdup(""));
  Caller caller{self->window_label_, is_app_page(self->view_, self->page_origin_)};
  self->app_.core().receive(text.get(), caller, std::move(send));
  // Returning TRUE tells WebKit that the reply is given by this handler, here possibly later
  // through send.
  return TRUE;
}

} // namespace shell::gtk
