/*
 * Turns catalog records into the service's JSON, field by field in a fixed key order, since
 * ordered_json keeps insertion order. Absent optional values become JSON null rather than missing
 * keys. Picture, logo and file URLs are built by putting origin in front of paths from the picture
 * and recording helpers, with one version per width those helpers list.
 */
#include "catalog_json.h"

#include "berlin_time.h"
#include "pictures.h"
#include "recording.h"

#include <cstdio>
#include <string>

namespace movra::sim {

namespace {

using nlohmann::ordered_json;

template <typename T> ordered_json or_null(const std::optional<T>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

// "270,4 MB", as the service writes sizes into a quality's description.
std::string german_size(std::uint64_t bytes) {
  // Sizes below one million bytes print as whole kilobytes, truncated: 999,999 bytes gives "999
  // KB" and 500 bytes gives "0 KB".
  char text[32];
  if (bytes < 1'000'000) {
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>(bytes / 1000));
    return text;
  }
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  std::string size = text;
  // Larger sizes get one decimal in megabytes, and the point becomes a comma: 270,400,000 bytes
  // gives "270.4 MB", then "270,4 MB".
  size[size.find('.')] = ',';
  return size;
}

ordered_json versions(std::span<const int> widths, const auto& path_for_width,
                      std::string_view origin) {
  ordered_json list = ordered_json::array();
  for (const int width : widths)
    list.push_back({{"width", width}, {"url", std::string(origin) + path_for_width(width)}});
  return list;
}

// There is no image object at all when the broadcast has no picture or its channel id isn't in the
// catalog. A fallback picture takes the channel's picture paths and the channel's name as its
// description, but keeps the broadcast's image_id.
ordered_json image_json(const Broadcast& broadcast, const Channel* channel,
                        std::string_view origin) {
  if (broadcast.picture == Picture::none || !channel)
    return nullptr;
  const bool fallback = broadcast.picture == Picture::channel_fallback;
  const auto path = [&](int width) {
    return fallback ? channel_picture_path(*channel, width)
                    : broadcast_picture_path(broadcast, width);
  };
  return {
      {"id", broadcast.image_id},
      {"description", fallback ? channel->name : "Szenenbild: " + broadcast.title},
      {"fallback", fallback},
      {"versions", versions(picture_widths(), path, origin)},
  };
}

ordered_json files_json(const Broadcast& broadcast, std::string_view origin) {
  ordered_json files = ordered_json::array();
  for (const std::string& code : broadcast.files) {
    // Each code in files must name a known quality, because the lookup's result is dereferenced
    // unchecked. The quality's description then gets the file's size appended, as in
    // "<description>, 270,4 MB".
    const Quality& quality = *find_quality(code);
    files.push_back({
        {"file", std::string(origin) + recording_path(broadcast, quality)},
        {"quality", code},
        {"quality_description",
         std::string(quality.description) + ", " + german_size(recording_size(broadcast, quality))},
    });
  }
  return files;
}

ordered_json roles_json(const Broadcast& broadcast) {
  if (broadcast.roles.empty())
    return nullptr;
  ordered_json roles = ordered_json::array();
  for (const Role& role : broadcast.roles)
    roles.push_back({{"role", role.role}, {"people", role.people}});
  return roles;
}

ordered_json logo_json(const Channel& channel, bool inverted, std::string_view origin) {
  const auto path = [&](int width) { return channel_logo_path(channel, inverted, width); };
  return {
      {"id", channel.id * 100 + (inverted ? 2 : 1)},
      {"description", channel.name},
      {"fallback", false},
      {"versions", versions(logo_widths(), path, origin)},
  };
}

} // namespace

ordered_json broadcast_json(const Broadcast& broadcast, const Catalog& catalog,
                            std::string_view origin) {
  return {
      {"id", broadcast.id},
      {"title", broadcast.title},
      {"subtitle", or_null(broadcast.subtitle)},
      {"starts_at", berlin_iso(broadcast.starts_at)},
      {"ends_at", berlin_iso(broadcast.ends_at())},
      {"recorded", broadcast.recorded},
      {"channel_id", broadcast.channel_id},
      {"duration", broadcast.minutes},
      {"description", broadcast.description},
      {"genre", broadcast.genre ? ordered_json{{"name", *broadcast.genre}} : nullptr},
      {"roles", roles_json(broadcast)},
      {"series_season", or_null(broadcast.season)},
      {"series_number", or_null(broadcast.episode)},
      {"country", or_null(broadcast.country)},
      {"production_year", or_null(broadcast.production_year)},
      {"image", image_json(broadcast, catalog.channel(broadcast.channel_id), origin)},
      {"qualities", broadcast.qualities},
      {"files", files_json(broadcast, origin)},
  };
}

ordered_json channel_json(const Channel& channel, std::string_view origin) {
  return {
      {"id", channel.id},
      {"name", channel.name},
      {"recordable", channel.recordable},
      {"logo", logo_json(channel, false, origin)},
      {channel.camel_case_inverted_logo ? "logoInverted" : "logo_inverted",
       logo_json(channel, true, origin)},
  };
}

} // namespace movra::sim
