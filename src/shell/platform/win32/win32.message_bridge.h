#pragma once

#include "shell/core/app_core.h"

#include <functional>
#include <string>
#include <string_view>

namespace shell::win32 {

// Native side of the IPC bridge, free of WebView2 types: a page message {key, document, call,
// cmd, args} becomes a call of the app, and its answer the JSON text of a web message {document,
// call, ok, value}. WebView2 delivers a web message to whatever document the window shows when it
// arrives, and call numbers start again in every document, so each names the document it
// belongs to and the page takes only its own. Callbacks travel the same way, as {document,
// callback, message}: one channel keeps answers and events in the order in which they were sent.
class MessageBridge {
public:
  // Receives the answer's JSON text on the main thread.
  using Post = std::function<void(const std::string& json)>;

  MessageBridge(AppCore& core, std::string window_label)
      : core_(core), window_label_(std::move(window_label)) {}

  // `source` is the address of the document that posted. A message without a call number or a
  // document name cannot be answered and is dropped; the key rule is the app core's. The first
  // message of a new document that passes the key and origin checks ends the listeners of the
  // documents before it; a refused message changes nothing.
  void receive(const std::string& message, std::string_view source, Post post);

  // The web message that calls a page's callback.
  static std::string callback_message(const PageCallback& callback);

private:
  AppCore& core_;
  std::string window_label_;
  std::string current_document_;
};

} // namespace shell::win32
