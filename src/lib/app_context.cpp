/*
 * Builds the shell context from compile-time configuration constants: the main window, package
 * metadata with a parsed semantic version, updater plugin settings, and an authority built from
 * the embedded authority tables. The version parser consumes a string_view from left to right.
 * Each helper removes what it has read, and the parser throws invalid_argument unless the text is
 * exactly three dot-separated numbers.
 */
#include "lib/app_context.h"

#include "app_config.h"
#include "lib/resolved_authority.h"
#include "shell/acl/authority.h"
#include "window_icon.h"

#include <charconv>
#include <memory>
#include <stdexcept>
#include <string>

namespace movra {

namespace {

// from_chars reads only leading digits and rejects a sign or empty input. An out-of-range value
// also sets the error and throws. The view is advanced past the digits so the caller continues
// after them.
unsigned parse_number(std::string_view& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data())
    throw std::invalid_argument("invalid version text");
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

void expect_dot(std::string_view& text) {
  if (text.empty() || text.front() != '.')
    throw std::invalid_argument("invalid version text");
  text.remove_prefix(1);
}

shell::SemanticVersion parse_version(std::string_view text) {
  shell::SemanticVersion version;
  version.major = parse_number(text);
  expect_dot(text);
  version.minor = parse_number(text);
  expect_dot(text);
  version.patch = parse_number(text);
  // Trailing text is rejected rather than ignored. For example, "1.2.3-beta" reads patch 3 and
  // then throws on "-beta".
  if (!text.empty())
    throw std::invalid_argument("invalid version text");
  return version;
}

shell::WindowConfig main_window() {
  shell::WindowConfig window;
  window.label = config::kWindowLabel;
  window.url = config::kWindowUrl;
  window.title = config::kProductName;
  window.width = config::kWindowWidth;
  window.height = config::kWindowHeight;
  window.min_width = config::kWindowMinWidth;
  window.min_height = config::kWindowMinHeight;
  window.transparent = config::kWindowTransparent;
  const auto& rgba = config::kWindowBackground;
  window.background_color = {rgba[0], rgba[1], rgba[2], rgba[3]};
  window.create = config::kWindowCreate;
  return window;
}

shell::PackageInfo package_info() {
  shell::PackageInfo package;
  package.name = config::kProductName;
  package.version = parse_version(config::kVersion);
  package.version_text = config::kVersion;
  package.authors = config::kPackageAuthors;
  package.description = config::kPackageDescription;
  package.package_name = config::kPackageName;
  return package;
}

shell::Json plugin_settings() {
  // The endpoint joins host and path exactly as they are, with no separator added.
  const std::string endpoint =
      std::string(config::kUpdateHost) + std::string(config::kUpdateEndpointPath);
  return {{"updater",
           {{"endpoints", shell::Json::array({endpoint})}, {"pubkey", config::kUpdatePubkey}}}};
}

} // namespace

shell::Context app_context(const shell::EmbeddedAssets& assets) {
  shell::Context context;
  context.product_name = config::kProductName;
  context.version = config::kVersion;
  context.identifier = config::kIdentifier;
  context.windows.push_back(main_window());
  context.frontend_dist = config::kFrontendDist;
  context.dev_url = config::kDevUrl;
  context.load_dev_url = config::kDevPage;
  context.plugins = plugin_settings();
  context.assets = &assets;
  context.package = package_info();
  // The authority is parsed once here and shared as const. Invalid embedded JSON makes the parse
  // throw out of app_context.
  context.authority = std::make_shared<const shell::acl::Authority>(
      shell::acl::Authority::from_tables(shell::Json::parse(movra_resolved_authority())));
  context.default_icon = {window_icon::kRgba, window_icon::kWidth, window_icon::kHeight};
  return context;
}

} // namespace movra
