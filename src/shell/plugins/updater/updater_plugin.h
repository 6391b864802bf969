#pragma once

#include "shell/core/plugin.h"
#include "shell/plugins/updater/minisign.h"
#include "shell/plugins/updater/update_manifest.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace shell::updater {

// "plugin:updater": asks the update endpoint for a newer version and installs it only when its
// minisign signature verifies against the configured public key.
class UpdaterPlugin : public Plugin {
public:
  // `install_target`: where an update is installed (see install_update); empty for the place
  // this build's installer kind uses.
  explicit UpdaterPlugin(std::filesystem::path install_target = {});

  std::string_view name() const override { return "updater"; }
  void initialize(AppHandle app, const Json& settings) override;
  bool handle(Invoke& invoke) override;

  // The endpoint templates with this build's target, architecture and version filled in.
  std::vector<std::string> endpoint_urls() const;

private:
  struct Update {
    UpdateManifest manifest;
    std::optional<std::string> verified_bundle;
  };

  void check(const Invoke& invoke);
  void download(const Invoke& invoke, bool then_install);
  void install(const Invoke& invoke);

  std::optional<std::string> download_verified(const Invoke& invoke, std::uint64_t id);
  std::optional<std::string> install_downloaded(AppHandle app, std::uint64_t id);

  std::string current_version_;
  std::filesystem::path install_target_;
  std::vector<std::string> endpoints_;
  std::string pubkey_;
  std::mutex mutex_;
  std::map<std::uint64_t, Update> updates_;
  std::uint64_t next_id_ = 1;
};

} // namespace shell::updater
