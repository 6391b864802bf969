#pragma once

#include "shell/core/plugin.h"
#include "shell/plugins/http/fetch_registry.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace shell::http {

// "plugin:http": service requests sent from native code, limited to the URLs of the call's scope.
// fetch registers a request, fetch_send performs it and answers the response head, and
// fetch_read_body streams the body back in base64 chunks, or names the app-origin URL that gives
// it whole to the page that asked (open_resource).
class HttpPlugin : public Plugin {
public:
  // `cookie_jar` empty: the file "cookies.txt" in the app's data folder.
  explicit HttpPlugin(std::filesystem::path cookie_jar = {},
                      std::chrono::milliseconds abandon_after = std::chrono::minutes(5));

  std::string_view name() const override { return "http"; }
  void initialize(AppHandle app, const Json& settings) override;
  bool handle(Invoke& invoke) override;
  std::unique_ptr<ResourceStream> open_resource(std::string_view path) override;

  // How many response bodies the plugin holds; tests see through it that bodies are freed.
  std::size_t open_bodies() const;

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
