#include "shell/plugins/http/http_plugin.h"

#include "shell/core/app_dirs.h"
#include "shell/core/context.h"
#include "shell/net/base64.h"
#include "shell/plugins/http/body_resource.h"
#include "shell/plugins/http/url_scope.h"
#include "shell/runtime/runtime.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace shell::http {

namespace {

constexpr std::size_t kBodyBuffer = 4 * 1024 * 1024;
constexpr std::size_t kChunk = 256 * 1024;
constexpr std::string_view kBodyPath = "body/";

bool is_token(std::string_view text) {
  constexpr std::string_view kSpecials = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](unsigned char c) {
    return std::isalnum(c) || kSpecials.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// Header values travel into the request as they are, so they must not be able to end the line.
bool is_header_value(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

std::optional<Headers> read_headers(const Json& list) {
  Headers headers;
  if (list.is_null())
    return headers;
  if (!list.is_array())
    return std::nullopt;
  for (const auto& pair : list) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      return std::nullopt;
    const auto& name = pair[0].get_ref<const std::string&>();
    const auto& value = pair[1].get_ref<const std::string&>();
    if (!is_token(name) || !is_header_value(value))
      return std::nullopt;
    headers.emplace_back(name, value);
  }
  return headers;
}

std::optional<std::uint64_t> read_id(const Invoke& invoke) {
  const auto found = invoke.args.find("rid");
  if (found == invoke.args.end() || !found->is_number_unsigned())
    return std::nullopt;
  return found->get<std::uint64_t>();
}

Json header_list(const Headers& headers) {
  Json list = Json::array();
  for (const auto& [name, value] : headers)
    list.push_back({name, value});
  return list;
}

} // namespace

HttpPlugin::HttpPlugin(std::filesystem::path cookie_jar, std::chrono::milliseconds abandon_after)
    : cookie_jar_path_(std::move(cookie_jar)),
      registry_(std::make_shared<FetchRegistry>(abandon_after)) {}

void HttpPlugin::initialize(AppHandle app, const Json&) {
  if (cookie_jar_path_.empty())
    cookie_jar_path_ = app_data_dir(app.context().identifier) / "cookies.txt";
  registry_->open_jar(cookie_jar_path_);
  registry_->start_sweeping(app.runtime());
}

bool HttpPlugin::handle(Invoke& invoke) {
  if (invoke.command == "fetch")
    fetch(invoke);
  else if (invoke.command == "fetch_send")
    send(invoke);
  else if (invoke.command == "fetch_read_body")
    read_body(invoke);
  else if (invoke.command == "fetch_cancel")
    cancel(invoke);
  else if (invoke.command == "fetch_cancel_body")
    cancel_body(invoke);
  else
    return false;
  return true;
}

void HttpPlugin::fetch(Invoke& invoke) {
  const Json config = invoke.args.value("clientConfig", Json());
  const Json method = config.value("method", Json("GET"));
  const Json url = config.value("url", Json());
  const Json data = config.value("data", Json());
  const auto headers = read_headers(config.value("headers", Json()));
  const auto body =
      data.is_string() ? net::base64_decode(data.get<std::string>()) : std::optional<std::string>();
  if (!method.is_string() || !is_token(method.get<std::string>()) || !url.is_string() || !headers ||
      !(data.is_null() || body)) {
    invoke.responder.reject("invalid args for command fetch: expected clientConfig with method, "
                            "url, headers as name/value pairs and base64 data");
    return;
  }
  const auto canonical = canonical_url(url.get<std::string>());
  if (!canonical || !scope_allows(invoke.scope, *canonical)) {
    invoke.responder.reject(scope_refusal(url.get<std::string>()));
    return;
  }
  std::string verb = method.get<std::string>();
  std::transform(verb.begin(), verb.end(), verb.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  invoke.responder.resolve(registry_->add_request(
      {std::move(verb), *canonical, std::move(*headers), body}, invoke.scope));
}

void HttpPlugin::send(Invoke& invoke) {
  const auto id = read_id(invoke);
  auto sending = id ? registry_->start_sending(*id) : std::nullopt;
  if (!sending) {
    invoke.responder.reject("unknown request id");
    return;
  }
  invoke.app.runtime().spawn([registry = registry_, id = *id, sending = std::move(*sending),
                              responder = invoke.responder]() mutable {
    auto body = std::make_shared<BodyStream>(kBodyBuffer);
    const ExchangeCallbacks callbacks{[&](ResponseHead head) {
                                        const auto body_id =
                                            registry->add_body(body, sending.token);
                                        registry->done_sending(id);
                                        responder.resolve({{"status", head.status},
                                                           {"statusText", head.status_text},
                                                           {"url", head.url},
                                                           {"headers", header_list(head.headers)},
                                                           {"rid", body_id}});
                                      },
                                      [&](std::string message) {
                                        registry->done_sending(id);
                                        responder.reject(std::move(message));
                                      }};
    run_exchange(std::move(sending.request), sending.scope, registry->jar(), sending.token,
                 callbacks, *body);
  });
}

// With "stream": true the answer is the app-origin URL that gives the whole body in one response,
// bytes as they arrive: a body of megabytes then costs no base64 and no round trip per chunk.
void HttpPlugin::read_body(Invoke& invoke) {
  const auto id = read_id(invoke);
  if (id && invoke.args.value("stream", Json(false)) == Json(true)) {
    const auto secret = registry_->open_stream(*id);
    if (secret)
      invoke.responder.resolve(
          {{"url", std::string(kPluginResourcePrefix) + "http/" + std::string(kBodyPath) +
                       std::to_string(*id) + "/" + *secret}});
    else
      invoke.responder.reject("unknown body id");
    return;
  }
  auto body = id ? registry_->begin_read(*id) : nullptr;
  if (!body) {
    invoke.responder.reject("unknown body id");
    return;
  }
  invoke.app.runtime().spawn(
      [registry = registry_, id = *id, body = std::move(body), responder = invoke.responder] {
        auto chunk = body->pop(kChunk);
        registry->end_read(id, chunk.done);
        if (chunk.error)
          responder.reject(*chunk.error);
        else
          responder.resolve({{"data", net::base64_encode(chunk.data)}, {"done", chunk.done}});
      });
}

std::unique_ptr<ResourceStream> HttpPlugin::open_resource(std::string_view path) {
  if (!path.starts_with(kBodyPath))
    return nullptr;
  path.remove_prefix(kBodyPath.size());
  std::uint64_t id = 0;
  const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), id);
  if (error != std::errc() || end == path.data() + path.size() || *end != '/')
    return nullptr;
  const std::string_view secret(end + 1, path.data() + path.size() - (end + 1));
  auto body = registry_->take_stream(id, secret);
  if (!body)
    return nullptr;
  return std::make_unique<BodyResource>(std::move(body), registry_, id);
}

std::size_t HttpPlugin::open_bodies() const {
  return registry_->body_count();
}

void HttpPlugin::cancel(Invoke& invoke) {
  const auto id = read_id(invoke);
  if (id)
    registry_->cancel_request(*id);
  invoke.responder.resolve(nullptr);
}

void HttpPlugin::cancel_body(Invoke& invoke) {
  const auto id = read_id(invoke);
  if (id)
    registry_->cancel_body(*id);
  invoke.responder.resolve(nullptr);
}

} // namespace shell::http
