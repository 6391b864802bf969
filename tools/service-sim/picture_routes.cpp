/*
 * Registers the two SVG routes and turns each request's path captures into a catalog lookup and a
 * drawing. Both handlers go through send_svg: a failed lookup or width gives an empty 404, and a
 * drawing is sent with a day-long cache header. The regex groups admit only digits, and path_id
 * and listed_width then require a real record and a listed width.
 */
#include "picture_routes.h"

#include "http_answers.h"
#include "pictures.h"

#include <algorithm>
#include <optional>

namespace movra::sim {

namespace {

using httplib::Request;
using httplib::Response;

// Only listed widths are drawn, so 640 passes for a picture and 500 does not. A number too large
// for 64 bits already fails in path_id.
std::optional<int> listed_width(const std::string& text, std::span<const int> widths) {
  const auto width = path_id(text);
  if (!width || std::find(widths.begin(), widths.end(), *width) == widths.end())
    return std::nullopt;
  return static_cast<int>(*width);
}

void send_svg(Response& response, const std::optional<std::string>& svg) {
  if (!svg) {
    response.status = 404;
    return;
  }
  // The pictures never change for a given URL.
  response.set_header("Cache-Control", "public, max-age=86400");
  response.set_content(*svg, "image/svg+xml");
}

std::optional<std::string> broadcast_svg(const ServiceState& state, const Request& request) {
  const auto id = path_id(request.matches[1]);
  const Broadcast* broadcast = id ? state.catalog.broadcast(*id) : nullptr;
  const Channel* channel = broadcast ? state.catalog.channel(broadcast->channel_id) : nullptr;
  const auto width = listed_width(request.matches[2], picture_widths());
  // A URL gives a picture only for a broadcast whose picture is its own, and only when the
  // broadcast's channel is in the catalog.
  if (!channel || !width || broadcast->picture != Picture::own)
    return std::nullopt;
  return broadcast_picture(*broadcast, *channel, *width);
}

std::optional<std::string> channel_svg(const ServiceState& state, const Request& request) {
  const auto id = path_id(request.matches[1]);
  const Channel* channel = id ? state.catalog.channel(static_cast<int>(*id)) : nullptr;
  const std::string kind = request.matches[2];
  // Pictures and logos have separate width lists, so /logo-640.svg is refused and /picture-640.svg
  // is drawn.
  const auto width =
      listed_width(request.matches[3], kind == "picture" ? picture_widths() : logo_widths());
  if (!channel || !width)
    return std::nullopt;
  if (kind == "picture")
    return channel_picture(*channel, *width);
  return channel_logo(*channel, kind == "logo-inverted", *width);
}

} // namespace

void add_picture_routes(httplib::Server& server, ServiceState& state) {
  server.Get(R"(/images/broadcasts/(\d+)/(\d+)\.svg)",
             [&state](const Request& request, Response& response) {
               send_svg(response, broadcast_svg(state, request));
             });
  server.Get(R"(/images/channels/(\d+)/(logo|logo-inverted|picture)-(\d+)\.svg)",
             [&state](const Request& request, Response& response) {
               send_svg(response, channel_svg(state, request));
             });
}

} // namespace movra::sim
