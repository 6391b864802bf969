#include "shell/platform/win32/win32.message_bridge.h"

#include "shell/ipc/page_json.h"
#include "shell/platform/win32/win32.origin.h"

namespace shell::win32 {

void MessageBridge::receive(const std::string& message, std::string_view source, Post post) {
  const Json parsed = Json::parse(message, nullptr, false);
  if (!parsed.is_object())
    return;
  const auto call = parsed.find("call");
  const auto document = parsed.find("document");
  if (call == parsed.end() || !call->is_number_unsigned() || document == parsed.end() ||
      !document->is_string())
    return;
  const Caller caller{window_label_, on_app_origin(source), document->get<std::string>()};
  // WebView2 raises the messages of one window in the order they were posted (assumed: the
  // documentation says nothing of their order), and a document is unloaded before the next
  // one's scripts run, so a new name is a new document and the old one is gone. Only the app's
  // own top frame can say so: anyone may post a name, and believing it would end the listeners
  // of the document that is still there.
  if (caller.local_origin && core_.carries_invoke_key(parsed) &&
      caller.document != current_document_) {
    current_document_ = caller.document;
    core_.events().forget_other_documents(window_label_, current_document_);
  }
  core_.receive(message, caller,
                [document = caller.document, number = call->get<std::uint64_t>(),
                 post = std::move(post)](bool ok, const Json& value) {
                  const Json answer = {
                      {"document", document}, {"call", number}, {"ok", ok}, {"value", value}};
                  post(page_json(answer));
                });
}

std::string MessageBridge::callback_message(const PageCallback& callback) {
  return page_json(Json{{"document", callback.document},
                        {"callback", callback.handler},
                        {"message", callback.message}});
}

} // namespace shell::win32
