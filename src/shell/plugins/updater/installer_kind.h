#pragma once

namespace shell::updater {

// How this build of the program is packaged: a bare executable that an update replaces, or a
// program put in place by its NSIS installer, which an update runs anew. Set at build time
// (MOVRA_INSTALLER_KIND); the updater reads it to choose how an update is installed.
enum class InstallerKind { executable, nsis };

inline constexpr InstallerKind kInstallerKind = InstallerKind::MOVRA_INSTALLER_KIND;

} // namespace shell::updater
