#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::updater {

// A semantic version: MAJOR.MINOR.PATCH with an optional pre-release and build part. Build
// metadata takes no part in ordering.
struct SemVer {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;
};

// Accepts an optional leading "v"; nothing for anything else that is not a version.
std::optional<SemVer> parse_semver(std::string_view text);

// <0, 0, >0 as `a` orders before, with, after `b` by the precedence rules of semantic versioning.
int compare(const SemVer& a, const SemVer& b);

} // namespace shell::updater
