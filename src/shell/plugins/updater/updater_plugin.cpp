#include "shell/plugins/updater/updater_plugin.h"

#include "shell/core/app_core.h"
#include "shell/core/context.h"
#include "shell/core/event_hub.h"
#include "shell/plugins/updater/executable_install.h"
#include "shell/plugins/updater/semver.h"
#include "shell/plugins/updater/update_fetch.h"
#include "shell/runtime/runtime.h"

namespace shell::updater {

namespace {

#if defined(_WIN32)
constexpr std::string_view kTarget = "windows";
#else
constexpr std::string_view kTarget = "linux";
#endif

#if defined(__x86_64__) || defined(_M_X64)
constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr std::string_view kArch = "aarch64";
#else
#error "unknown processor architecture"
#endif

constexpr std::chrono::milliseconds kInstallerEndsWithin{10'000};

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (auto at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

std::optional<std::uint64_t> read_id(const Invoke& invoke) {
  const auto found = invoke.args.find("rid");
  if (found == invoke.args.end() || !found->is_number_unsigned())
    return std::nullopt;
  return found->get<std::uint64_t>();
}

// The page's progress channel: a callback id, or nothing when the page passed none.
std::function<void(Json)> progress_channel(const Invoke& invoke) {
  const auto found = invoke.args.find("onEvent");
  if (found == invoke.args.end() || !found->is_number_integer() || found->get<std::int64_t>() < 0)
    return [](Json) {};
  return [app = invoke.app, caller = invoke.caller,
          channel = found->get<std::uint64_t>()](Json message) {
    app.post_to_main([app, caller, channel, message = std::move(message)] {
      app.core().backend().call_back({caller.window_label, caller.document, channel, message});
    });
  };
}

void answer(const Responder& responder, const std::optional<std::string>& failure) {
  if (failure)
    responder.reject(*failure);
  else
    responder.resolve(nullptr);
}

} // namespace

UpdaterPlugin::UpdaterPlugin(std::filesystem::path install_target)
    : install_target_(std::move(install_target)) {}

void UpdaterPlugin::initialize(AppHandle app, const Json& settings) {
  current_version_ = app.context().package.version_text;
  // The installer of the last update started this program as its last step and ends just after;
  // once it has, its copy can go.
  for (const auto delay : {kInstallerEndsWithin, 10 * kInstallerEndsWithin})
    app.runtime().after(delay, [target = install_target_] { remove_finished_installers(target); });
  if (!settings.is_object())
    return;
  if (const auto endpoints = settings.find("endpoints"); endpoints != settings.end())
    for (const auto& endpoint : *endpoints)
      if (endpoint.is_string())
        endpoints_.push_back(endpoint.get<std::string>());
  pubkey_ = settings.value("pubkey", std::string());
}

bool UpdaterPlugin::handle(Invoke& invoke) {
  if (invoke.command == "check")
    check(invoke);
  else if (invoke.command == "download")
    download(invoke, false);
  else if (invoke.command == "download_and_install")
    download(invoke, true);
  else if (invoke.command == "install")
    install(invoke);
  else
    return false;
  return true;
}

std::vector<std::string> UpdaterPlugin::endpoint_urls() const {
  std::vector<std::string> urls;
  for (std::string url : endpoints_) {
    replace_all(url, "{{current_version}}", current_version_);
    replace_all(url, "{{target}}", kTarget);
    replace_all(url, "{{arch}}", kArch);
    urls.push_back(std::move(url));
  }
  return urls;
}

void UpdaterPlugin::check(const Invoke& invoke) {
  invoke.app.runtime().spawn([this, responder = invoke.responder] {
    if (!parse_public_key(pubkey_)) {
      responder.reject("the updater's public key is invalid");
      return;
    }
    const auto urls = endpoint_urls();
    if (urls.empty()) {
      responder.reject("no update endpoint is configured");
      return;
    }
    std::string last_error;
    for (const auto& url : urls) {
      const FetchResult result = fetch_bytes(url);
      if (!result.response) {
        last_error = "the update endpoint " + url + " cannot be reached: " + result.error;
        continue;
      }
      if (result.response->status == 204) {
        responder.resolve(nullptr);
        return;
      }
      if (result.response->status != 200) {
        last_error = "the update endpoint answered HTTP " + std::to_string(result.response->status);
        continue;
      }
      const Json raw = Json::parse(result.response->body, nullptr, false);
      const auto manifest = parse_manifest(raw, std::string(kTarget) + "-" + std::string(kArch));
      const auto offered = manifest ? parse_semver(manifest->version) : std::nullopt;
      const auto current = parse_semver(current_version_);
      if (!offered || !current) {
        last_error = "the update manifest is invalid";
        continue;
      }
      if (compare(*offered, *current) <= 0) {
        responder.resolve(nullptr);
        return;
      }
      std::uint64_t id = 0;
      {
        std::lock_guard lock(mutex_);
        id = next_id_++;
        updates_[id] = {*manifest, std::nullopt};
      }
      responder.resolve({{"rid", id},
                         {"currentVersion", current_version_},
                         {"version", manifest->version},
                         {"date", manifest->pub_date},
                         {"body", manifest->notes},
                         {"rawJson", raw}});
      return;
    }
    responder.reject(last_error);
  });
}

void UpdaterPlugin::download(const Invoke& invoke, bool then_install) {
  const auto id = read_id(invoke);
  if (!id) {
    invoke.responder.reject("invalid args for command download: expected the update's rid");
    return;
  }
  invoke.app.runtime().spawn([this, invoke, id = *id, then_install] {
    auto failure = download_verified(invoke, id);
    if (!failure && then_install)
      failure = install_downloaded(invoke.app, id);
    answer(invoke.responder, failure);
  });
}

void UpdaterPlugin::install(const Invoke& invoke) {
  const auto id = read_id(invoke);
  if (!id) {
    invoke.responder.reject("invalid args for command install: expected the update's rid");
    return;
  }
  invoke.app.runtime().spawn([this, app = invoke.app, responder = invoke.responder, id = *id] {
    answer(responder, install_downloaded(app, id));
  });
}

std::optional<std::string> UpdaterPlugin::download_verified(const Invoke& invoke,
                                                            std::uint64_t id) {
  std::optional<UpdateManifest> manifest;
  {
    std::lock_guard lock(mutex_);
    if (const auto found = updates_.find(id); found != updates_.end())
      manifest = found->second.manifest;
  }
  if (!manifest)
    return "unknown update";
  const auto key = parse_public_key(pubkey_);
  if (!key)
    return "the updater's public key is invalid";

  const auto send = progress_channel(invoke);
  const FetchProgress progress{
      [&](std::optional<std::uint64_t> length) {
        send(
            {{"event", "Started"}, {"data", {{"contentLength", length ? Json(*length) : Json()}}}});
      },
      [&](std::size_t length) {
        send({{"event", "Progress"}, {"data", {{"chunkLength", length}}}});
      }};
  FetchResult result = fetch_bytes(manifest->url, progress);
  if (!result.response)
    return "the update cannot be downloaded: " + result.error;
  if (result.response->status < 200 || result.response->status > 299)
    return "the update download answered HTTP " + std::to_string(result.response->status);
  send({{"event", "Finished"}});
  if (auto failure = verify(*key, manifest->signature, result.response->body))
    return failure;
  std::lock_guard lock(mutex_);
  updates_[id].verified_bundle = std::move(result.response->body);
  return std::nullopt;
}

std::optional<std::string> UpdaterPlugin::install_downloaded(AppHandle app, std::uint64_t id) {
  std::string bundle;
  {
    std::lock_guard lock(mutex_);
    const auto found = updates_.find(id);
    if (found == updates_.end() || !found->second.verified_bundle)
      return "the update has not been downloaded and verified";
    bundle = std::move(*found->second.verified_bundle);
    updates_.erase(found);
  }
  return install_update(install_target_, bundle,
                        [app] { app.post_to_main([app] { app.core().backend().quit(); }); });
}

} // namespace shell::updater
