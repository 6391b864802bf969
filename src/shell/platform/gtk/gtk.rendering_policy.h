#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

namespace shell::gtk {

// Whether OpenGL can run on a GPU here: Mesa rasterises in software when it finds no DRM render
// node that the user may open, or when LIBGL_ALWAYS_SOFTWARE (`always_software`, null when not
// set) asks it to.
bool gpu_rendering_available(const std::filesystem::path& dri_folder, const char* always_software);

// Composited drawing through a software OpenGL costs the web process several times the CPU of
// plain drawing for every change of the page (a progress row: 40-50 ms against 8 ms), so without
// a GPU the view draws without compositing. With a GPU it keeps the engine's default.
void apply_rendering_policy(WebKitSettings* settings);

} // namespace shell::gtk
