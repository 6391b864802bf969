#pragma once

#include "catalog.h"

#include <span>
#include <string>

namespace movra::sim {

// Pictures are drawn as SVG when asked for, so the data set needs no image files. Each comes in
// the widths the service lists in an image's versions.
std::span<const int> picture_widths();
std::span<const int> logo_widths();

std::string broadcast_picture(const Broadcast& broadcast, const Channel& channel, int width);
// The picture the service shows for a broadcast that has none of its own.
std::string channel_picture(const Channel& channel, int width);
std::string channel_logo(const Channel& channel, bool inverted, int width);

std::string broadcast_picture_path(const Broadcast& broadcast, int width);
std::string channel_picture_path(const Channel& channel, int width);
std::string channel_logo_path(const Channel& channel, bool inverted, int width);

} // namespace movra::sim
