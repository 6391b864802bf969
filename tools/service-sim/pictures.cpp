/*
 * Draws broadcast pictures, channel pictures and channel logos as SVG text, and builds the URL
 * paths they are served under. Each drawing opens with svg_open. Its viewBox stays fixed at
 * 1600×900 for pictures and 400×200 for logos, while width and height follow the requested width,
 * so the same coordinates scale to every size. Catalog text goes through escaped before it is
 * placed in a text element.
 */
#include "pictures.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace movra::sim {

namespace {

constexpr std::array kPictureWidths = {320, 640, 1280, 1920};
constexpr std::array kLogoWidths = {64, 128, 256};

// Keeps catalog text from being read as markup or from closing an attribute: "Tom & Jerry" becomes
// "Tom &amp; Jerry". Single quotes pass through unchanged.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

std::string svg_open(int width, int height, int view_width, int view_height) {
  const auto number = [](int value) { return std::to_string(value); };
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + number(width) + R"(" height=")" +
         number(height) + R"(" viewBox="0 0 )" + number(view_width) + " " + number(view_height) +
         R"(">)";
}

std::string text(int x, int y, int size, std::string_view fill, std::string_view content,
                 std::string_view extra = "") {
  return R"(<text x=")" + std::to_string(x) + R"(" y=")" + std::to_string(y) +
         R"(" font-family="DejaVu Sans, sans-serif" font-size=")" + std::to_string(size) +
         R"(" fill=")" + std::string(fill) + R"(" )" + std::string(extra) + ">" + escaped(content) +
         "</text>";
}

// A second colour per broadcast, so that neighbouring pictures in the list look different.
std::string accent(std::uint64_t id) {
  constexpr std::array kAccents = {"#f59e0b", "#10b981", "#3b82f6", "#ef4444",
                                   "#8b5cf6", "#ec4899", "#14b8a6", "#84cc16"};
  // The colour is picked by id modulo eight, so ids 3 and 11 share a colour while neighbours 3 and
  // 4 differ.
  return kAccents[id % kAccents.size()];
}

std::string gradient(std::string_view from, std::string_view to) {
  // Every picture uses the gradient id "g", and the rect filled with it covers the whole 1600×900
  // viewBox.
  return R"(<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" )"
         R"(stop-color=")" +
         std::string(from) + R"("/><stop offset="1" stop-color=")" + std::string(to) +
         R"svg("/></linearGradient></defs><rect width="1600" height="900" fill="url(#g)"/>)svg";
}

} // namespace

std::span<const int> picture_widths() {
  return kPictureWidths;
}
std::span<const int> logo_widths() {
  return kLogoWidths;
}

std::string broadcast_picture(const Broadcast& broadcast, const Channel& channel, int width) {
  // The height is 16:9, rounded down by integer division: width 1280 gives 720, and 320 gives 180.
  std::string svg = svg_open(width, width * 9 / 16, 1600, 900);
  svg += gradient(channel.colour, accent(broadcast.id));
  svg += R"(<circle cx="1360" cy="700" r="160" fill="#ffffff" fill-opacity="0.15"/>)";
  // High up, where the details card leaves the picture in view.
  svg += text(100, 220, 84, "#ffffff", broadcast.title, R"(font-weight="bold")");
  if (broadcast.subtitle)
    svg += text(100, 310, 52, "#ffffff", *broadcast.subtitle, R"(fill-opacity="0.85")");
  return svg + "</svg>";
}

std::string channel_picture(const Channel& channel, int width) {
  std::string svg = svg_open(width, width * 9 / 16, 1600, 900);
  svg += gradient(channel.colour, "#111827");
  svg += text(800, 500, 120, "#ffffff", channel.name,
              R"(text-anchor="middle" fill-opacity="0.35" font-weight="bold")");
  return svg + "</svg>";
}

std::string channel_logo(const Channel& channel, bool inverted, int width) {
  const std::string ground = inverted ? "#ffffff" : channel.colour;
  const std::string ink = inverted ? channel.colour : "#ffffff";
  // Logos are 2:1, so width 128 gives height 64.
  std::string svg = svg_open(width, width / 2, 400, 200);
  svg += R"(<rect width="400" height="200" rx="32" fill=")" + ground + R"("/>)";
  // Long names get a smaller type so that they still fit the logo's width.
  const int size = std::min(44, 640 / static_cast<int>(channel.name.size()));
  // Putting the baseline a third of the size below y=100 places the letters roughly in the
  // vertical middle.
  svg += text(200, 100 + size / 3, size, ink, channel.name,
              R"(text-anchor="middle" font-weight="bold")");
  return svg + "</svg>";
}

// The picture paths built here must match the route patterns in picture_routes.cpp, or the
// drawings will not be found.
std::string broadcast_picture_path(const Broadcast& broadcast, int width) {
  return "/images/broadcasts/" + std::to_string(broadcast.id) + "/" + std::to_string(width) +
         ".svg";
}

std::string channel_picture_path(const Channel& channel, int width) {
  return "/images/channels/" + std::to_string(channel.id) + "/picture-" + std::to_string(width) +
         ".svg";
}

std::string channel_logo_path(const Channel& channel, bool inverted, int width) {
  return "/images/channels/" + std::to_string(channel.id) +
         (inverted ? "/logo-inverted-" : "/logo-") + std::to_string(width) + ".svg";
}

} // namespace movra::sim
