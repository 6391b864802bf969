/*
 * Decides whether WebKit may use hardware acceleration. gpu_rendering_available says no when the
 * software variable is set to a true value, or when no renderD node in the given folder is
 * readable and writable by this process. apply_rendering_policy checks /dev/dri and the
 * environment, and turns acceleration off only in that case.
 */
#include "shell/platform/gtk/gtk.rendering_policy.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace shell::gtk {

namespace {

// Mesa's own reading of a boolean variable.
bool is_true(const char* variable) {
  const std::string_view value(variable ? variable : "");
  // Any other value, such as "0", "TRUE" or an unset variable, leaves the GPU allowed.
  return value == "1" || value == "true" || value == "yes";
}

} // namespace

bool gpu_rendering_available(const std::filesystem::path& dri_folder, const char* always_software) {
  if (is_true(always_software))
    return false;
  std::error_code error;
  // A missing or unreadable folder sets error instead of throwing; the loop then sees no entries,
  // and the result is false.
  for (const auto& entry : std::filesystem::directory_iterator(dri_folder, error))
    if (entry.path().filename().string().starts_with("renderD") &&
        access(entry.path().c_str(), R_OK | W_OK) == 0)
      return true;
  return false;
}

void apply_rendering_policy(WebKitSettings* settings) {
  if (!gpu_rendering_available("/dev/dri", std::getenv("LIBGL_ALWAYS_SOFTWARE")))
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

} // namespace shell::gtk
