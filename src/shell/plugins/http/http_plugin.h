#pragma once

#include "shell/core/plugin.h"
#include "shell/plugins/http/fetch_registry.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace shell::http {

// "plugin:http": service requests sent from native code, limited to the URLs of the call's scope.
// fetch registers a request, fetch_send performs it and answers the response head, and
// fetch_read_body streams the body back in base64 chunks.
class HttpPlugin : public Plugin {
public:
  // `cookie_jar` empty: the file "cookies.txt" in the app's data folder.
  explicit HttpPlugin(std::filesystem::path cookie_jar = {},
                      std::chrono::milliseconds abandon_after = std::chrono::minutes(5));

  std::string_view name() const override { return "http"; }
  void initialize(AppHandle app, const Json& settings) override;
  bool handle(Invoke& invoke) override;

private:
  void fetch(Invoke& invoke);
  void send(Invoke& invoke);
  void read_body(Invoke& invoke);
  void cancel(Invoke& invoke);
  void cancel_body(Invoke& invoke);

  std::filesystem::path cookie_jar_path_;
  std::shared_ptr<FetchRegistry> registry_;
};

} // namespace shell::http
