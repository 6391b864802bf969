#pragma once

#include "json/instantiated_json.h"

#include <mutex>
#include <optional>
#include <string_view>

namespace movra::sim {

// The update the endpoint offers, if any: a manifest as the updater reads it.
class UpdateOffer {
public:
  void set(nlohmann::json manifest);
  void clear();
  // The manifest, unless nothing is offered or the asking program already has its version.
  std::optional<nlohmann::json> for_version(std::string_view current) const;

private:
  mutable std::mutex mutex_;
  std::optional<nlohmann::json> manifest_;
};

} // namespace movra::sim
