/*
 * Keeps an optional update manifest under a mutex and hands it out, unless the caller already runs
 * the offered version.
 */
#include "update_offer.h"

namespace movra::sim {

void UpdateOffer::set(nlohmann::json manifest) {
  std::lock_guard lock(mutex_);
  manifest_ = std::move(manifest);
}

void UpdateOffer::clear() {
  std::lock_guard lock(mutex_);
  manifest_.reset();
}

std::optional<nlohmann::json> UpdateOffer::for_version(std::string_view current) const {
  std::lock_guard lock(mutex_);
  if (!manifest_)
    return std::nullopt;
  const auto version = manifest_->find("version");
  // A manifest without a string "version" is offered to every caller.
  if (version != manifest_->end() && version->is_string() && *version == current)
    return std::nullopt;
  return manifest_;
}

} // namespace movra::sim
