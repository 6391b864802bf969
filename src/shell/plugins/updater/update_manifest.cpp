#include "shell/plugins/updater/update_manifest.h"

namespace shell::updater {

namespace {

std::optional<std::string> text(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string())
    return std::nullopt;
  return found->get<std::string>();
}

} // namespace

std::optional<UpdateManifest> parse_manifest(const Json& manifest,
                                             const std::string& platform_key) {
  if (!manifest.is_object())
    return std::nullopt;
  const Json* target = &manifest;
  if (const auto platforms = manifest.find("platforms"); platforms != manifest.end()) {
    if (!platforms->is_object() || !platforms->contains(platform_key))
      return std::nullopt;
    target = &platforms->at(platform_key);
  }
  const auto version = text(manifest, "version");
  const auto url = text(*target, "url");
  const auto signature = text(*target, "signature");
  if (!version || !url || !signature || !target->is_object())
    return std::nullopt;
  return UpdateManifest{*version, text(manifest, "notes").value_or(""),
                        text(manifest, "pub_date").value_or(""), *url, *signature};
}

} // namespace shell::updater
