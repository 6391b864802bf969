#pragma once

#include "shell/core/json.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace shell {

class EmbeddedAssets;

namespace acl {
class Authority;
}

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  double width = 800, height = 600;
  double min_width = 0, min_height = 0;
  bool transparent = false;
  Rgba background_color{255, 255, 255, 255};
  bool create = true;
};

struct SemanticVersion {
  unsigned major = 0, minor = 0, patch = 0;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string version_text;
  std::string authors;
  std::string description;
  std::string package_name;
};

// Raw 8-bit RGBA rows, top to bottom, referenced in place.
struct Icon {
  std::span<const std::uint8_t> rgba;
  unsigned width = 0, height = 0;
};

// Everything about the program that is not user data, fixed when it was built.
struct Context {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string frontend_dist;
  std::string dev_url;
  // A development build loads the page from dev_url, which then stands in for the app origin.
  bool load_dev_url = false;
  Json plugins; // plugin name -> settings
  PackageInfo package;
  Icon default_icon;
  const EmbeddedAssets* assets = nullptr;
  // Which plugin commands the page may call; without it every plugin call is refused.
  std::shared_ptr<const acl::Authority> authority;
};

} // namespace shell
