#pragma once

#include "shell/core/json.h"

#include <optional>
#include <string>

namespace shell::updater {

// What the update endpoint offers for this platform.
struct UpdateManifest {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;
};

// Reads {version, notes, pub_date, url, signature}, or the same with the url and signature in
// `platforms[platform_key]` ("linux-x86_64"). Nothing when a required field is missing.
std::optional<UpdateManifest> parse_manifest(const Json& manifest, const std::string& platform_key);

} // namespace shell::updater
