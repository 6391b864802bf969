#pragma once

#include "shell/core/app_core.h"

#include <functional>
#include <string>
#include <string_view>

namespace shell::win32 {

// Native side of the IPC bridge, free of WebView2 types: a page message {key, call, cmd, args}
// becomes a call of the app, and its answer the JSON text of a web message {call, ok, value}.
class MessageBridge {
public:
  // Receives the answer's JSON text on the main thread.
  using Post = std::function<void(const std::string& json)>;

  MessageBridge(AppCore& core, std::string window_label)
      : core_(core), window_label_(std::move(window_label)) {}

  // `source` is the address of the document that posted. A message without a call number cannot
  // be answered and is dropped; the key rule is the app core's.
  void receive(const std::string& message, std::string_view source, Post post);

private:
  AppCore& core_;
  std::string window_label_;
};

} // namespace shell::win32
